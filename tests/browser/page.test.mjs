// The game page of the WebAssembly build in Debian's chromium, as a phone shows it: it loads and
// draws the level, takes touches, keeps progress in localStorage, vibrates, pauses when hidden,
// fits a landscape screen and explains itself where WebGL 2 is missing.
import assert from 'node:assert/strict';
import os from 'node:os';
import { describe, test } from 'node:test';
import {
  DESKTOP, Finger, LOAD_TIMEOUT, PHONE, PHONE_LANDSCAPE, centre, colourBuckets, decodePng, dump, frames,
  loadGame, node, storedLevels, until, useBrowserAndSite,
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

// Several pages at once, but not so many that SwiftShader starves each of them.
const concurrency = Math.max(2, Math.min(4, Math.floor(os.availableParallelism() / 2)));

describe('the game page', { concurrency }, () => {
  let served;
  const withPage = useBrowserAndSite((_, s) => { served = s; });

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

  test('the sound starts at the first tap, as browsers require, and says nothing before it', () =>
    withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      await frames(page, 10);
      const before = await page.evaluate(() => window.sbs.audio());
      assert.deepEqual(before, { device: false, muted: false, music: 'music' });
      await new Finger(page, cdp).tap(195, 500);
      await until('the sound device', async () => (await page.evaluate(() => window.sbs.audio())).device, 30_000);
      // emscripten's OpenAL context: its AudioContext runs, since it was made inside the tap.
      await until('a running AudioContext', () => page.evaluate(() => AL.currentCtx?.audioCtx.state === 'running'),
        30_000);
      const notices = await page.evaluate(() => window.sbs.events.filter((e) => e.event === 'audio'));
      assert.deepEqual(notices, []);
      assert.deepEqual(problems, []);
    }));

  test('a run ends on the end page; Continue stores the next level, and a reload opens it', () =>
    withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, `${served.url}?autoplay=1`);
      assert.deepEqual((await storedLevels(page)).filter((level) => level > 1), []);
      await until('the end page', () => endPageShown(page));
      assert.equal((await dump(page, END_PAGE)).store.Level, 1);

      // A player taps once the page has come up and its buttons stand still.
      const button = await settledRect(page, CONTINUE);
      assert.ok(button && button.width > 0 && button.height > 0, `Continue at ${JSON.stringify(button)}`);
      const { x, y } = centre(button);
      await new Finger(page, cdp).tap(x, y);
      await until('Level 2 in the store', async () => (await dump(page, END_PAGE)).store.Level === 2, 30_000);
      await until('Level 2 in localStorage', async () => (await storedLevels(page)).includes(2), 30_000);

      await loadGame(page, served.url);
      const reopened = await dump(page, LEVEL_LABEL);
      assert.equal(reopened.scene, 'level2');
      assert.equal(reopened.store.Level, 2);
      assert.equal(await labelText(page, LEVEL_LABEL), 'Level 2');
      assert.deepEqual(problems, []);
    }));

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
      const inside = async (selector) => {
        const rect = await page.evaluate((s) => window.sbs.screenRect(s), selector);
        assert.ok(rect && rect.width > 0 && rect.height > 0, `${selector}: ${JSON.stringify(rect)}`);
        const slack = 0.5;
        assert.ok(rect.x >= -slack && rect.y >= -slack && rect.x + rect.width <= width + slack &&
                  rect.y + rect.height <= height + slack,
                  `${selector} at ${JSON.stringify(rect)} leaves the ${width}x${height} view`);
      };
      await loadGame(page, `${served.url}?autoplay=1`);
      for (const selector of [LEVEL_LABEL, DIAMONDS]) await inside(selector);
      await until('the end page', () => endPageShown(page));
      await settledRect(page, CONTINUE);
      for (const selector of [CONTINUE, RETRY, 'tag:UIM/Game Interface/LevelText']) {
        if ((await node(page, selector)).activeInHierarchy) await inside(selector);
      }
      assert.ok((await node(page, CONTINUE)).activeInHierarchy, 'no Continue on the end page of a wedding');
      assert.deepEqual(problems, []);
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
