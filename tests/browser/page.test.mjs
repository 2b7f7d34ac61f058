// The game page of the WebAssembly build in Debian's chromium, as a phone shows it: it loads and
// draws the level, takes touches, keeps progress in localStorage, vibrates, pauses when hidden,
// fits a landscape screen and explains itself where WebGL 2 is missing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  DESKTOP, Finger, LOAD_TIMEOUT, PAGE_CONCURRENCY, PHONE, PHONE_LANDSCAPE, colourBuckets, decodePng, dump,
  frames, loadGame, node, sharedBrowser, storedLevels, until,
} from './harness.mjs';

const END_PAGE = 'tag:UIM/Game Interface';
const CONTINUE = 'tag:UIM/Game Interface/ZuanShi/Continue';
const RETRY = 'tag:UIM/Game Interface/ZuanShi/Retry';
const LEVEL_LABEL = 'tag:UIM/GemaWate/Level/LevelText';
const DIAMONDS = 'tag:UIM/GemaWate/ZuanShi';

// The rectangle of a UI node once it has kept still for a few frames (pages may slide in).
async function settledRect(page, selector) {
  let last = null;
  return until(`${selector} to stand still`, async () => {
    await frames(page, 10);
    const rect = await page.evaluate((s) => window.sbs.screenRect(s), selector);
    const still = rect && last && JSON.stringify(rect) === JSON.stringify(last);
    last = rect;
    return still && rect;
  }, 30_000);
}

const endPageShown = async (page) => (await node(page, END_PAGE)).activeInHierarchy;
const labelText = async (page, selector) => (await node(page, selector)).components.Text.text;
// The states of emscripten's OpenAL sources (Web Audio underneath) that hold a clip.
const AL_PLAYING = 0x1012;
const AL_PAUSED = 0x1013;
const alStates = (page) => page.evaluate(() =>
  Object.values(globalThis.AL?.currentCtx?.sources ?? {}).filter((s) => s.bufQueue?.some((b) => b.id)).map((s) => s.state));

// The same, of the looping sources only: the music.
const musicStates = (page) => page.evaluate(() =>
  Object.values(globalThis.AL?.currentCtx?.sources ?? {}).filter((s) => s.looping && s.bufQueue?.some((b) => b.id))
    .map((s) => s.state));

describe('the game page', { concurrency: PAGE_CONCURRENCY }, () => {
  const { served, withPage } = sharedBrowser();

  test('loads without errors, fills the window and shows the level in many colours', () =>
    withPage(PHONE, async ({ page, problems }) => {
      await loadGame(page, served.url);
      const first = await page.evaluate(() => window.sbs.firstFrameMs);
      assert.ok(Number.isFinite(first) && first > 0, `firstFrameMs ${first}`);
      const box = await page.evaluate(() => {
        const r = document.querySelector('canvas').getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height, page: [innerWidth, innerHeight] };
      });
      assert.deepEqual(box, { x: 0, y: 0, width: 390, height: 844, page: [390, 844] });
      await frames(page, 10);
      const picture = decodePng(await page.screenshot({ scale: 'css' }));
      const colours = colourBuckets(picture);
      // The page's own message on its gradient gives 19 bins and no hue; level 1 gives 40-odd and 5.
      assert.ok(colours.buckets >= 24 && colours.hues >= 4, `too few colours: ${JSON.stringify(colours)}`);
      assert.ok(colours.largestShare < 0.8, `one colour covers ${colours.largestShare} of the picture`);
      const start = await dump(page, 'tag:Player');
      assert.equal(start.scene, 'level1');
      assert.equal(start.store.Level, 1);
      assert.deepEqual(problems, []);
    }));

  test('a tap starts the walk, a swipe moves the man, a second finger is ignored', () =>
    withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      const z0 = (await node(page, 'tag:Player')).position[2];
      await frames(page, 20);
      assert.equal((await node(page, 'tag:Player')).position[2], z0, 'the couple walked before any touch');

      const finger = new Finger(page, cdp);
      await finger.tap(195, 500);
      await until('the walk', async () => (await node(page, 'tag:Player')).position[2] > z0 + 0.5, 30_000);

      const x0 = (await node(page, 'tag:Player/Man')).position[0];
      await finger.down(195, 600);
      await finger.moveTo(300, 600, 12);
      await finger.up();
      const x1 = (await node(page, 'tag:Player/Man')).position[0];
      assert.ok(Math.abs(x1 - x0) > 0.1, `the man stayed at x ${x0} -> ${x1}`);

      // The first finger stays still while a second one swipes: nothing moves.
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 195, y: 600, id: 1 }] });
      await frames(page, 3);
      const held = (await node(page, 'tag:Player/Man')).position[0];
      for (let i = 1; i <= 10; i++) {
        await cdp.send('Input.dispatchTouchEvent', {
          type: i === 1 ? 'touchStart' : 'touchMove',
          touchPoints: [{ x: 195, y: 600, id: 1 }, { x: 100 + 20 * i, y: 300, id: 2 }],
        });
        await frames(page, 1);
      }
      const after = (await node(page, 'tag:Player/Man')).position[0];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      assert.ok(Math.abs(after - held) < 1e-3, `a second finger moved the man: x ${held} -> ${after}`);
      assert.deepEqual(problems, []);
    }));

  // An eighth of the view's width is a quarter of the lane (half the width the whole lane), in
  // CSS pixels at any pixel density: from -0.5 the man ends at -1.5.
  test('a drag of an eighth of the width moves the man a quarter of the lane, by finger and by mouse', () =>
    Promise.all([
      withPage(PHONE, async ({ page, cdp, problems }) => {
        await loadGame(page, served.url);
        const finger = new Finger(page, cdp);
        await finger.tap(195, 500);
        await finger.down(195, 600);
        await finger.moveTo(195 - 390 / 8, 600, 12);
        await frames(page, 5);
        await finger.up();
        const x = (await node(page, 'tag:Player/Man')).position[0];
        assert.ok(Math.abs(x + 1.5) < 0.02, `the man at x ${x}, not -1.5`);
        assert.deepEqual(problems, []);
      }),
      withPage(DESKTOP, async ({ page, problems }) => {
        await loadGame(page, served.url);
        await page.mouse.click(270, 500);
        await frames(page, 2);
        await page.mouse.move(270, 600);
        await page.mouse.down();
        await frames(page, 2);
        for (let i = 1; i <= 12; i++) {
          await page.mouse.move(270 - (540 / 8) * (i / 12), 600);
          await frames(page, 1);
        }
        await frames(page, 5);
        await page.mouse.up();
        const x = (await node(page, 'tag:Player/Man')).position[0];
        assert.ok(Math.abs(x + 1.5) < 0.02, `the man at x ${x}, not -1.5`);
        assert.deepEqual(problems, []);
      }),
    ]));

  test('on a desktop Space starts the walk and the arrow keys or A and D steer while held', () =>
    withPage(DESKTOP, async ({ page, problems }) => {
      await loadGame(page, served.url);
      const z0 = (await node(page, 'tag:Player')).position[2];
      await page.keyboard.press('Space');
      await until('the walk', async () => (await node(page, 'tag:Player')).position[2] > z0 + 0.5, 30_000);
      const manX = async () => (await node(page, 'tag:Player/Man')).position[0];
      const x0 = await manX();
      await page.keyboard.down('ArrowLeft');
      await until('the man to the left', async () => (await manX()) < x0 - 0.3, 30_000);
      await page.keyboard.up('ArrowLeft');
      await frames(page, 3);
      const left = await manX();
      await frames(page, 20);
      assert.equal(await manX(), left, 'the man moved on after the key came up');
      await page.keyboard.down('KeyA');
      await until('the man at the lane\'s edge', async () => (await manX()) <= -2 + 1e-4, 30_000);
      await page.keyboard.up('KeyA');
      await page.keyboard.down('KeyD');
      await until('the man back to the right', async () => (await manX()) > -1.5, 30_000);
      await page.keyboard.up('KeyD');
      // The page does not scroll under the arrows or Space.
      assert.equal(await page.evaluate(() => window.scrollY), 0);
      assert.deepEqual(problems, []);
    }));

  test('the sound starts at the first tap, as browsers require, and says nothing before it', () =>
    withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      await frames(page, 10);
      const before = await page.evaluate(() => window.sbs.audio());
      assert.deepEqual(before, { device: false, muted: false, music: 'music_garden', paused: false, fade: 1 });
      await new Finger(page, cdp).tap(195, 500);
      await until('the sound device', async () => (await page.evaluate(() => window.sbs.audio())).device, 30_000);
      // emscripten's OpenAL context: its AudioContext runs, since it was made inside the tap.
      await until('a running AudioContext', () => page.evaluate(() => AL.currentCtx?.audioCtx.state === 'running'),
        30_000);
      const notices = await page.evaluate(() => window.sbs.events.filter((e) => e.event === 'audio'));
      assert.deepEqual(notices, []);
      // The level's music decoded in WebAssembly and plays (an error line would say otherwise).
      await until('the music playing', async () => (await alStates(page)).includes(AL_PLAYING), 30_000);
      assert.deepEqual(problems, []);
    }));

  test('the music comes after the start, the level\'s own first: quiet until its track arrives, then it plays', () =>
    withPage(PHONE, async ({ context, page, cdp, problems }) => {
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      await context.route('**/sounds/music_garden.ogg', async (route) => {
        await held;
        await route.continue();
      });
      await loadGame(page, served.url);
      assert.deepEqual(await page.evaluate(() => window.sbs.later), {
        music_beach: 'waiting', music_city: 'waiting', music_garden: 'fetching', music_park: 'waiting', music_snow: 'waiting',
      });
      await new Finger(page, cdp).tap(195, 500);
      await until('the sound device', async () => (await page.evaluate(() => window.sbs.audio())).device, 30_000);
      await frames(page, 20);
      assert.deepEqual(await musicStates(page), [], 'no music before its track');
      assert.equal((await page.evaluate(() => window.sbs.audio())).music, 'music_garden');
      release();
      await until('the track', () => page.evaluate(() => window.sbs.later.music_garden === 'arrived'), 30_000);
      await until('the music playing', async () => (await musicStates(page)).includes(AL_PLAYING), 30_000);
      await until('every track', () => page.evaluate(
        () => Object.values(window.sbs.later).every((state) => state === 'arrived')), 30_000);
      assert.deepEqual(await page.evaluate(() => window.sbs.events.filter((e) => e.event === 'error')), []);
      assert.deepEqual(problems, []);
    }));

  test('a run ends on the end page; the bot presses Continue, plays level 2, and a reload opens it', () =>
    withPage(PHONE, async ({ page, problems }) => {
      await loadGame(page, `${served.url}?autoplay=1`);
      assert.deepEqual((await storedLevels(page)).filter((level) => level > 1), []);
      await until('the end page', () => endPageShown(page));
      assert.equal((await dump(page, END_PAGE)).store.Level, 1);
      const button = await settledRect(page, CONTINUE);
      assert.ok(button && button.width > 0 && button.height > 0, `Continue at ${JSON.stringify(button)}`);

      // The bot presses Continue itself and walks the next level, not left at TAP TO PLAY.
      await until('Level 2 in the store', async () => (await dump(page, END_PAGE)).store.Level === 2, 60_000);
      await until('Level 2 in localStorage', async () => (await storedLevels(page)).includes(2), 30_000);
      await until('the walk on level 2', async () => {
        const state = await dump(page, 'tag:Player');
        const couple = state.nodes['tag:Player']?.components.PlayerControl;
        return state.scene === 'level2' && couple && couple.MoveSpeed > 0 && couple.isControl;
      }, 60_000);

      await loadGame(page, served.url);
      const reopened = await dump(page, LEVEL_LABEL);
      assert.equal(reopened.scene, 'level2');
      assert.equal(reopened.store.Level, 2);
      assert.equal(await labelText(page, LEVEL_LABEL), 'Level 2');
      assert.deepEqual(problems, []);
    }));

  test('a system that asks for reduced motion gets the game without its effects', async () => {
    // The bot plays until the meter first rises; what the effects did by then, with the setting
    // and without it.
    const untilAGift = (options) => {
      let seen;
      return withPage(PHONE, async ({ page, problems }) => {
        await loadGame(page, `${served.url}?autoplay=1`);
        seen = await until('a right gift taken', async () => {
          const heart = (await node(page, 'tag:Player')).components.PlayerControl.Heart;
          const flights = (await node(page, 'tag:UIM/HeartFlight')).components.HeartFlight.flights;
          const intro = (await node(page, 'tag:UIM/HudIntro')).components.HudIntro.playing;
          return heart > 0 && { heart, flights, intro };
        }, 60_000);
        assert.deepEqual(problems, []);
      }, options).then(() => seen);
    };
    const [still, moving] = await Promise.all([untilAGift({ reducedMotion: 'reduce' }), untilAGift()]);
    assert.equal(still.flights, 0, `no heart flies to the gauge: ${JSON.stringify(still)}`);
    assert.equal(still.intro, false);
    assert.ok(moving.flights >= 1, `a heart flew without the setting: ${JSON.stringify(moving)}`);
  });

  test('a gift taken vibrates 50 ms on a phone, and never on a desktop', async () => {
    const gifts = async (page) => (await node(page, 'tag:Player')).components.PlayerControl.Heart;
    await Promise.all([
      withPage(PHONE, async ({ page, problems }) => {
        await loadGame(page, `${served.url}?autoplay=1`);
        assert.deepEqual(await page.evaluate(() => window.__vibrations), []);
        const calls = await until('a vibration', async () => {
          const made = await page.evaluate(() => window.__vibrations);
          return made.length > 0 && made;
        });
        assert.equal(calls[0], 50);
        const made = await page.evaluate(() => ({
          calls: window.__vibrations,
          pulses: window.sbs.events.filter((e) => e.event === 'haptic').map((e) => e.ms),
        }));
        // Each pulse vibrates once (more pulses may have come between the two reads).
        assert.deepEqual(made.calls, made.pulses.slice(0, made.calls.length));
        assert.ok(made.calls.every((ms) => ms === 50 || ms === 100), JSON.stringify(made.calls));
        assert.deepEqual(problems, []);
      }),
      withPage(DESKTOP, async ({ page, problems }) => {
        await loadGame(page, `${served.url}?autoplay=1`);
        await until('a gift on the desktop', async () => (await gifts(page)) > 0);
        assert.deepEqual(await page.evaluate(() => window.__vibrations), []);
        assert.deepEqual(problems, []);
      }),
    ]);
  });

  test('a hidden tab pauses the game; shown again it resumes without a jump', () =>
    withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      await new Finger(page, cdp).tap(195, 500);
      await until('the music playing', async () => (await alStates(page)).includes(AL_PLAYING), 30_000);
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { value: h, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        if (h) window.dispatchEvent(new Event('blur'));
        return window.sbs.dump('tag:Player').time;
      }, hidden);
      await frames(page, 20);

      // Headless chromium keeps drawing a page it is told is hidden, so the page itself must stop.
      const hiddenAt = await setHidden(true);
      await frames(page, 30);
      const stillAt = (await dump(page, 'tag:Player')).time;
      assert.ok(stillAt - hiddenAt <= 1 / 30, `game time went on while hidden: ${hiddenAt} -> ${stillAt}`);
      // The sound holds with the game: every source paused where it was, nothing playing on.
      const heldStates = await alStates(page);
      assert.ok(heldStates.includes(AL_PAUSED) && !heldStates.includes(AL_PLAYING), `sources ${heldStates}`);
      assert.deepEqual(await page.evaluate(() => [window.sbs.audio().paused, window.sbs.audio().fade]), [true, 0]);
      const zHidden = (await node(page, 'tag:Player')).position[2];

      // A real hidden tab gets no frames at all: freeze the page for two seconds as the browser would.
      await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
      await new Promise((resolve) => setTimeout(resolve, 2000));
      await cdp.send('Page.setWebLifecycleState', { state: 'active' });
      assert.equal((await node(page, 'tag:Player')).position[2], zHidden);

      const shownAt = await setHidden(false);
      await frames(page, 20);
      const resumed = await dump(page, 'tag:Player');
      assert.ok(resumed.time > shownAt, `game time did not resume: ${shownAt} -> ${resumed.time}`);
      // Twenty frames are a third of a second at 60 Hz, two at a slow 10 Hz; the four seconds
      // away would show as a jump past that.
      assert.ok(resumed.time - shownAt < 2.5, `game time jumped on resume: ${shownAt} -> ${resumed.time}`);
      // Shown again, the sources go on and the sound fades back in.
      const goingOn = await alStates(page);
      assert.ok(goingOn.includes(AL_PLAYING) && !goingOn.includes(AL_PAUSED), `sources ${goingOn}`);
      assert.equal(await page.evaluate(() => window.sbs.audio().paused), false);
      await until('the sound faded back in', async () => (await page.evaluate(() => window.sbs.audio().fade)) === 1,
        30_000);
      assert.ok(resumed.nodes['tag:Player'].position[2] > zHidden, 'the walk did not resume');
      assert.deepEqual(problems, []);
    }));

  test('leaving the page runs the quit steps: game-finished analytics, the level kept', () =>
    withPage(PHONE, async ({ page, problems }) => {
      await loadGame(page, served.url);
      const finished = () => page.evaluate(() => window.sbs.events.filter(
        (e) => e.event === 'analytics' && e.name === 'game_finished').length);
      assert.equal(await finished(), 0);
      // What the browser sends as a phone discards a hidden page (the page stays here to be read).
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
      assert.equal(await finished(), 1);
      assert.deepEqual(await storedLevels(page), [1]);
      assert.deepEqual(problems, []);
    }));

  test('in landscape the interface stays inside the view', () =>
    withPage(PHONE_LANDSCAPE, async ({ page, problems }) => {
      const { width, height } = PHONE_LANDSCAPE.viewport;
      // Where each piece stands once it has popped in (the interface eases in at a level's start).
      const inside = async (selector) => {
        const rect = await settledRect(page, selector);
        assert.ok(rect && rect.width > 0 && rect.height > 0, `${selector}: ${JSON.stringify(rect)}`);
        const slack = 0.5;
        assert.ok(rect.x >= -slack && rect.y >= -slack && rect.x + rect.width <= width + slack &&
                  rect.y + rect.height <= height + slack,
                  `${selector} at ${JSON.stringify(rect)} leaves the ${width}x${height} view`);
      };
      await loadGame(page, `${served.url}?autoplay=1`);
      for (const selector of [LEVEL_LABEL, DIAMONDS]) await inside(selector);
      // Once its run has ended, the bot lets go: it would tap Continue 2.5 s of game time after
      // the page comes up, which a slow machine spends before the page has stood still.
      await until('the ending', () => page.evaluate(() => window.sbs.events.some((e) => e.event === 'ending')));
      await page.evaluate(() => window.sbs.stopBot());
      await until('the end page', () => endPageShown(page));
      await settledRect(page, CONTINUE);
      for (const selector of [CONTINUE, RETRY, 'tag:UIM/Game Interface/LevelText']) {
        if ((await node(page, selector)).activeInHierarchy) await inside(selector);
      }
      assert.ok((await node(page, CONTINUE)).activeInHierarchy,
                `no Continue on the end page; the page's events: ${JSON.stringify(await page.evaluate(
                  () => window.sbs.events.filter((e) => e.event !== 'haptic' && e.event !== 'log').slice(-12)))}`);
      assert.deepEqual(problems, []);
    }));

  // What the page holds of the store after it loaded: the item, its damaged copy, the notice and
  // the game's error lines.
  const storeState = (page) => page.evaluate(() => ({
    item: localStorage.getItem('sidebyside:store'),
    damaged: localStorage.getItem('sidebyside:store.damaged'),
    noticeShown: !document.getElementById('notice').hidden,
    notice: document.getElementById('notice').textContent,
    errors: window.sbs.events.filter((e) => e.event === 'error').map((e) => e.text),
  }));
  // Puts `value` under the store's item before the page's first load only (init scripts run at
  // every navigation, and a reload must find what the game wrote).
  const seedStore = (value) => {
    const seed = (v) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('sidebyside:store', v);
    };
    return [`(${seed})(${JSON.stringify(value)});`];
  };

  test('a damaged store: progress is saved first, and the damaged value is kept whole or cut short', async () => {
    const cases = [
      // Fits the quota, but a whole second copy would not: the copy is cut to the store's cap.
      { name: 'a 3,000,000 character value', value: `{"Level":3${' '.repeat(2_999_990)}`, kept: 65536 },
      // Only the part before the NUL would parse as Level 3; the whole value is damaged and kept.
      { name: 'a value with a NUL', value: '{"Level":3}\u0000{"Level":4}', kept: 23 },
    ];
    await Promise.all(cases.map((c) => withPage(PHONE, async ({ page, problems }) => {
      await loadGame(page, served.url);
      const state = await storeState(page);
      assert.equal(JSON.parse(state.item).Level, 1, `${c.name}: ${state.item?.slice(0, 80)}`);
      assert.equal(state.damaged, c.value.slice(0, c.kept), c.name);
      assert.equal(state.errors.length, 1, `${c.name}: ${JSON.stringify(state.errors)}`);
      assert.match(state.errors[0], /sidebyside:store.*read as empty/, c.name);
      assert.equal(state.noticeShown, false, c.name);
      // The saved progress is what the next visit finds.
      await loadGame(page, served.url);
      assert.equal((await dump(page, 'tag:Player')).store.Level, 1, c.name);
      assert.deepEqual((await storeState(page)).errors, [], c.name);
      assert.deepEqual(problems, [], c.name);
    }, { initScripts: seedStore(c.value) })));
  });

  test('a store the browser refuses to write is shown to the player, and the notice goes once it saves', () =>
    withPage(PHONE, async ({ page, problems }) => {
      await loadGame(page, served.url);
      const refused = await storeState(page);
      assert.equal(refused.item, null);
      assert.equal(refused.noticeShown, true);
      assert.match(refused.notice, /progress cannot be saved/);
      assert.ok(refused.errors.some((e) => /refused the write/.test(e)), JSON.stringify(refused.errors));
      // Room again: the quit steps store the level, and the notice goes.
      await page.evaluate(() => {
        window.__refuseStore = false;
        window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
      });
      const saved = await storeState(page);
      assert.equal(JSON.parse(saved.item).Level, 1);
      assert.equal(saved.noticeShown, false);
      assert.deepEqual(problems, []);
    }, {
      initScripts: [() => {
        window.__refuseStore = true;
        const original = Storage.prototype.setItem;
        Storage.prototype.setItem = function setItem(key, value) {
          if (window.__refuseStore && key === 'sidebyside:store') {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          }
          return original.call(this, key, value);
        };
      }],
    }));

  test('without WebGL 2 the page says so instead of staying blank', () =>
    withPage(PHONE, async ({ page }) => {
      await page.goto(served.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
      await page.waitForFunction(() => Boolean(window.sbs && window.sbs.ready), null, { timeout: LOAD_TIMEOUT });
      const outcome = await page.evaluate(() => window.sbs.ready.then(() => 'resolved', () => 'rejected'));
      assert.equal(outcome, 'rejected');
      const text = await page.evaluate(() => document.body.innerText.trim());
      assert.match(text, /WebGL/i, `the page shows: ${JSON.stringify(text)}`);
    }, {
      initScripts: [() => {
        for (const type of [HTMLCanvasElement, window.OffscreenCanvas].filter(Boolean)) {
          const original = type.prototype.getContext;
          type.prototype.getContext = function getContext(kind, ...rest) {
            return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
          };
        }
      }],
    }));
});
