// Replays in the page: a walk played by touch at 60 Hz comes back as window.sbs.replay()'s text,
// and that text played by the native runner headless and by the page at 144 Hz (through the link
// #replay=TEXT) prints the same dump lines the walk did; a replay shows its banner and stores
// nothing; a damaged link says so instead of playing.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { Finger, LOAD_TIMEOUT, PHONE, RUN_TIMEOUT, loadGame, repoRoot, sharedBrowser, until } from './harness.mjs';

// One CSS pixel a device pixel: the same touch phone, drawn at a third of the pixels, so the
// 144 Hz replay's many frames fit the test's time under SwiftShader.
const TOUCH_PHONE = { ...PHONE, deviceScaleFactor: 1 };
const SELECTORS = ['tag:Player', 'tag:Player/Man', 'tag:UIM/Game Interface/Text'];
const native = process.env.SBS_NATIVE_RUNNER || path.join(repoRoot, 'build/ci/sidebyside');

function dumpsIn(page) {
  return page.evaluate((selectors) => selectors.map((s) => window.sbs.dump(s)), SELECTORS);
}

// The native runner's dump lines after playing `text` headless.
function nativeDumps(text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sbs-replay-'));
  try {
    fs.writeFileSync(path.join(dir, 'run.replay'), `${text}\n`);
    fs.writeFileSync(path.join(dir, 'after.txt'), SELECTORS.map((s) => `dump "${s}"\n`).join(''));
    const run = spawnSync(native, ['--headless', '--replay', path.join(dir, 'run.replay'), '--script',
      path.join(dir, 'after.txt')], { encoding: 'utf8' });
    assert.equal(run.status, 0, `the native replay exited ${run.status}: ${run.stdout}${run.stderr}`);
    return run.stdout.split('\n').filter((l) => l.includes('"event":"dump"')).map((l) => JSON.parse(l));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

describe('replays', { skip: !fs.existsSync(native) && `no native runner at ${native} (SBS_NATIVE_RUNNER)` }, () => {
  const { served, withPage } = sharedBrowser();

  test('a walk by touch at 60 Hz replays to the same dump lines natively and at 144 Hz through its link',
    { timeout: 3 * RUN_TIMEOUT }, async () => {
      let recorded;
      await withPage(TOUCH_PHONE, async ({ page, cdp, problems }) => {
        await loadGame(page, served.url);
        await page.evaluate(() => window.sbs.frameInterval(1000 / 60));
        const finger = new Finger(page, cdp);
        await finger.tap(195, 500);  // TAP TO PLAY
        await until('the walk', () => page.evaluate(() => window.sbs.dump('tag:Player').time > 1.5));
        // Steer the man out and back as a thumb does, then let them walk on a while.
        await finger.down(195, 620);
        await finger.moveTo(265, 615, 14);
        await finger.moveTo(150, 625, 20);
        await finger.up();
        await finger.down(200, 600);
        await finger.moveTo(240, 600, 8);
        await finger.up();
        await until('some seconds of walking', () => page.evaluate(() => window.sbs.dump('tag:Player').time > 7));
        // Taken in one go, between two frames: the run so far and where it stands.
        recorded = await page.evaluate((selectors) => ({
          text: window.sbs.replay('current'),
          dumps: selectors.map((s) => window.sbs.dump(s)),
        }), SELECTORS);
        assert.deepEqual(problems, []);
      });
      assert.match(recorded.text, /^[A-Za-z0-9_-]+$/, 'text a link carries as it is');
      assert.ok(recorded.text.length < 3000, `a few seconds' walk is small (${recorded.text.length} characters)`);
      const moved = recorded.dumps[0].nodes['tag:Player'];
      assert.ok(moved.position[2] > 5, 'the couple walked');

      // Natively, headless: the same lines, byte for byte once parsed.
      assert.deepEqual(nativeDumps(recorded.text), recorded.dumps);
      if (process.env.SBS_KEEP_REPLAY === '1') {
        // Kept as a fixture of the scenario tests (tests/replays/README.md says how).
        const kept = path.join(repoRoot, 'tests/replays/browser-touch');
        fs.writeFileSync(`${kept}.replay`, `${recorded.text}\n`);
        fs.writeFileSync(`${kept}.dumps`, recorded.dumps.map((d) => `${JSON.stringify(d)}\n`).join(''));
      }

      // In the page, at 144 Hz, from the link.
      await withPage(TOUCH_PHONE, async ({ page, problems }) => {
        await loadGame(page, `${served.url}#replay=${recorded.text}`);
        await page.evaluate(() => window.sbs.frameInterval(1000 / 144));
        const banner = await page.evaluate(() => {
          const b = document.getElementById('banner');
          return { shown: !b.hidden, text: b.textContent };
        });
        assert.deepEqual(banner, { shown: true, text: 'Replay' });
        await until('the replay to end', () => page.evaluate(() => window.sbs.replayState().done),
          2 * RUN_TIMEOUT);
        assert.deepEqual(await dumpsIn(page), recorded.dumps);
        const stored = await page.evaluate(() => localStorage.getItem('sidebyside:store'));
        assert.equal(stored, null, 'a replay stores no progress');
        assert.equal(await page.evaluate(() => window.sbs.replay()), null, 'a replay records nothing');
        assert.deepEqual(problems, []);
      });
    });

  test('Share on the end page gives the link of the run to its ending; a wedding is the level\'s best run, ' +
    'played from its start screen', 
    { timeout: 3 * RUN_TIMEOUT }, async () => {
      await withPage(TOUCH_PHONE, async ({ context, page, cdp, problems }) => {
        await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: served.url });
        await loadGame(page, `${served.url}?autoplay=1`);
        // Frames of 1/30 s: the bot's walk to the wedding in half the frames.
        await page.evaluate(() => window.sbs.frameInterval(1000 / 30));
        const share = 'tag:UIM/Game Interface/Share';
        const rect = await until('the end page with its Share button', () => page.evaluate((s) => {
          const found = window.sbs.dump(s).nodes[s];
          return found && found.activeInHierarchy ? window.sbs.screenRect(s) : null;
        }, share));
        await page.evaluate(() => window.sbs.stopBot());
        assert.ok(rect.width >= 44 && rect.height >= 44, `a finger's size: ${JSON.stringify(rect)}`);
        // The stopped bot may still hold its finger: the first tap lifts it, the second is the
        // player's.
        const finger = new Finger(page, cdp);
        await finger.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
        if (!(await page.evaluate(() => window.sbs.shared))) await finger.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
        const link = await until('the shared link', () => page.evaluate(() => window.sbs.shared));
        const text = await page.evaluate(() => window.sbs.replay());
        assert.equal(link, `${new URL(served.url).origin}/#replay=${text}`);
        assert.equal(await page.evaluate(() => window.sbs.replayLink()), link);
        const notice = await page.evaluate(() => document.getElementById('notice').textContent);
        assert.match(notice, /link/);
        // The run stops at the page: played natively, the page is up with the ending's headline.
        const headline = nativeDumps(text)[2].nodes['tag:UIM/Game Interface/Text'];
        assert.equal(headline.activeInHierarchy, true);
        assert.equal(headline.components.Text.text,
          (await page.evaluate(() => window.sbs.dump('tag:UIM/Game Interface/Text'))).nodes['tag:UIM/Game Interface/Text']
            .components.Text.text);

        // The wedding is kept as level 1's best run, with its meter.
        const best = await page.evaluate(() => JSON.parse(localStorage.getItem('sidebyside:best:level1')));
        assert.equal(best.replay, text);
        assert.ok(best.love >= 8, `a wedding's meter: ${best.love}`);
        // The start screen offers it; a tap there plays it, as its link does.
        await loadGame(page, served.url);
        const bestRun = 'tag:UIM/BestRun';
        const at = await until('the Best run button', () => page.evaluate((s) => window.sbs.screenRect(s), bestRun));
        assert.ok(at.height >= 44, `a finger's size: ${JSON.stringify(at)}`);
        // The tap starts the page again on the run's link, so no frame of this page is awaited.
        const middle = { x: at.x + at.width / 2, y: at.y + at.height / 2, id: 1 };
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [middle] });
        await new Promise((resolve) => setTimeout(resolve, 300));
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await until('the best run playing', () => page.evaluate(() => Boolean(location.hash.startsWith('#replay=')
          && window.sbs && window.sbs.replayState && window.sbs.replayState())).catch(() => false));
        assert.equal(await page.evaluate(() => location.hash), `#replay=${text}`);
        assert.deepEqual(problems, []);
      });
    });

  test('a damaged link says the replay cannot be played, and plays nothing', { timeout: RUN_TIMEOUT }, async () => {
    const cases = [
      ['not a replay', 'aGVsbG8gd29ybGQ', 'no replay'],
      ['cut short', 'U0JSAQVwLjEuMA', 'damaged'],
    ];
    for (const [name, text, says] of cases) {
      await withPage(TOUCH_PHONE, async ({ page }) => {
        await page.goto(`${served.url}#replay=${text}`, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
        const outcome = await page.evaluate(() => window.sbs.ready.then(() => 'ready', (e) => e.message));
        assert.match(outcome, /this replay cannot be played/, name);
        assert.ok(outcome.includes(says), `${name}: ${outcome}`);
        const message = await page.evaluate(() => document.getElementById('message').textContent);
        assert.ok(message.includes('this replay cannot be played'), `${name}: the page says it: ${message}`);
      });
    }
  });
});
