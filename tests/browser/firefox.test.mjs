// The same game page in a second engine: Debian's firefox-esr, driven over WebDriver BiDi by
// puppeteer-core (pinned in package-lock.json, pointed at the installed firefox; it downloads no
// browser). What both engines must do alike: load and draw, steer with the mouse, reach the end
// page, keep progress in localStorage across a reload, and explain a missing WebGL 2.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { LOAD_TIMEOUT, RUN_TIMEOUT, colourBuckets, decodePng, startServer, until } from './harness.mjs';

const CONTINUE = 'tag:UIM/Game Interface/ZuanShi/Continue';
const END_PAGE = 'tag:UIM/Game Interface';
const LEVEL_LABEL = 'tag:UIM/GemaWate/Level/LevelText';

// SBS_FIREFOX, else Debian's firefox-esr.
function findFirefox() {
  return [process.env.SBS_FIREFOX, '/usr/bin/firefox-esr', '/usr/bin/firefox'].find((c) => c && fs.existsSync(c)) ?? null;
}

// Headless firefox has WebGL only through EGL (then on Mesa's llvmpipe without a GPU), and only
// where the profile forces it on past its blocklist. The rest keeps it from calling home.
const FIREFOX_PREFS = {
  'webgl.force-enabled': true,
  'app.update.enabled': false,
  'browser.shell.checkDefaultBrowser': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.enabled': false,
  'app.normandy.enabled': false,
  'messaging-system.rsexperimentloader.enabled': false,
};

async function launchFirefox() {
  const executablePath = findFirefox();
  if (!executablePath) throw new Error('no firefox: install Debian\'s package firefox-esr or set SBS_FIREFOX');
  return puppeteer.launch({
    browser: 'firefox', executablePath, headless: true, extraPrefsFirefox: FIREFOX_PREFS,
    env: { ...process.env, MOZ_WEBGL_FORCE_EGL: '1' },
  });
}

describe('the game page in firefox', () => {
  let browser;
  let served;
  before(async () => {
    browser = await launchFirefox();
    served = await startServer();
  });
  after(async () => {
    await browser?.close();
    served?.server.close();
  });

  // A page of a fresh context (its own localStorage), 540x960 as the desktop window opens, that
  // records console errors and uncaught exceptions; closed whatever happens.
  async function withPage(body, { preload } = {}) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const problems = [];
      page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
      });
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
      await page.setViewport({ width: 540, height: 960 });
      if (preload) await page.evaluateOnNewDocument(preload);
      await body({ page, problems });
    } finally {
      await context.close();
    }
  }

  async function loadGame(page, url) {
    await page.goto(url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await page.waitForFunction(() => Boolean(window.sbs && window.sbs.ready), { timeout: LOAD_TIMEOUT });
    const outcome = await page.evaluate(
      () => window.sbs.ready.then(() => 'ready', (error) => `rejected: ${error && error.message ? error.message : error}`));
    if (outcome !== 'ready') throw new Error(`window.sbs.ready ${outcome}`);
  }

  const dump = (page, selector) => page.evaluate((s) => window.sbs.dump(s), selector);
  const nodeOf = async (page, selector) => {
    const found = (await dump(page, selector))?.nodes?.[selector];
    if (!found) throw new Error(`dump ${selector}: no such node`);
    return found;
  };
  const frames = (page, count) => page.evaluate((n) => new Promise((resolve) => {
    const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
  const storedLevel = (page) => page.evaluate(() => {
    for (let i = 0; i < localStorage.length; i++) {
      const match = /"Level"\s*:\s*(\d+)/.exec(localStorage.getItem(localStorage.key(i)) ?? '');
      if (match) return Number(match[1]);
    }
    return null;
  });

  test('loads without errors and draws the level in many colours', () =>
    withPage(async ({ page, problems }) => {
      await loadGame(page, served.url);
      await frames(page, 10);
      const colours = colourBuckets(decodePng(Buffer.from(await page.screenshot())));
      assert.ok(colours.buckets >= 24 && colours.hues >= 4, `too few colours: ${JSON.stringify(colours)}`);
      assert.ok(colours.largestShare < 0.8, `one colour covers ${colours.largestShare} of the picture`);
      const start = await dump(page, 'tag:Player');
      assert.equal(start.scene, 'level1');
      assert.deepEqual(problems, []);
    }));

  test('a click starts the walk and a drag of the mouse steers the man', () =>
    withPage(async ({ page, problems }) => {
      await loadGame(page, served.url);
      const z0 = (await nodeOf(page, 'tag:Player')).position[2];
      await page.mouse.click(270, 600);
      await until('the walk', async () => (await nodeOf(page, 'tag:Player')).position[2] > z0 + 0.5, 30_000);
      const x0 = (await nodeOf(page, 'tag:Player/Man')).position[0];
      await page.mouse.move(270, 700);
      await page.mouse.down();
      for (let i = 1; i <= 12; i++) {
        await page.mouse.move(270 + 10 * i, 700);
        await frames(page, 1);
      }
      await page.mouse.up();
      const x1 = (await nodeOf(page, 'tag:Player/Man')).position[0];
      assert.ok(Math.abs(x1 - x0) > 0.1, `the man stayed at x ${x0} -> ${x1}`);
      assert.deepEqual(problems, []);
    }));

  test('the bot\'s run ends on the end page; Continue stores level 2 and a reload opens it', () =>
    withPage(async ({ page, problems }) => {
      await loadGame(page, `${served.url}?autoplay=1`);
      await until('the end page', async () => (await nodeOf(page, END_PAGE)).activeInHierarchy, RUN_TIMEOUT);
      // The buttons slide in: click once Continue has stood still for a few frames.
      let last = null;
      const button = await until('Continue to stand still', async () => {
        await frames(page, 10);
        const rect = await page.evaluate((s) => window.sbs.screenRect(s), CONTINUE);
        const still = rect && last && JSON.stringify(rect) === JSON.stringify(last);
        last = rect;
        return still && rect;
      }, 30_000);
      await page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
      await until('level 2 in localStorage', async () => (await storedLevel(page)) === 2, 30_000);

      await loadGame(page, served.url);
      const reopened = await dump(page, LEVEL_LABEL);
      assert.equal(reopened.scene, 'level2');
      assert.equal(reopened.nodes[LEVEL_LABEL].components.Text.text, 'Level 2');
      assert.deepEqual(problems, []);
    }));

  test('without WebGL 2 the page says so instead of staying blank', () =>
    withPage(async ({ page }) => {
      await page.goto(served.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
      await page.waitForFunction(() => Boolean(window.sbs && window.sbs.ready), { timeout: LOAD_TIMEOUT });
      const outcome = await page.evaluate(() => window.sbs.ready.then(() => 'resolved', () => 'rejected'));
      assert.equal(outcome, 'rejected');
      const text = await page.evaluate(() => document.body.innerText.trim());
      assert.match(text, /WebGL/i, `the page shows: ${JSON.stringify(text)}`);
    }, {
      preload: () => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function getContext(kind, ...rest) {
          return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
      },
    }));
});
