// The page as an installed phone app in Debian's chromium: the manifest and its icons, the offline
// copy kept by the service worker and its update path, full screen on a phone's first tap, and the
// scene's resolution stepping down on a device too slow for its pixels and back up.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import {
  CHROMIUM_ARGS, DESKTOP, Finger, PHONE, colourBuckets, decodePng, defaultSite, dump, findChromium, frames,
  loadGame, openPage, repoRoot, startServer, sharedBrowser, until,
} from './harness.mjs';

// The site's manifest as the page links it, and each icon as an image loaded by the page.
async function manifestAndIcons(page) {
  return page.evaluate(async () => {
    const href = document.querySelector('link[rel=manifest]').href;
    const response = await fetch(href);
    const manifest = await response.json();
    const icons = await Promise.all(manifest.icons.map((icon) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve({ ...icon, loaded: `${image.naturalWidth}x${image.naturalHeight}` });
      image.onerror = () => resolve({ ...icon, loaded: 'error' });
      image.src = new URL(icon.src, href).href;
    })));
    return { type: response.headers.get('content-type'), manifest, icons };
  });
}

// Waits until the page's service worker is active, then reloads so that it controls the page.
async function controlledReload(page, url) {
  await until('the offline copy to be installed', () => page.evaluate(
    () => navigator.serviceWorker.getRegistration().then((r) => Boolean(r && r.active && r.active.state === 'activated'))),
  60_000);
  await loadGame(page, url);
  return page.evaluate(() => Boolean(navigator.serviceWorker.controller));
}

const cacheNames = (page) => page.evaluate(() => caches.keys());
const siteVersion = (page) => page.evaluate(
  () => document.querySelector('meta[name="sbs-test-version"]')?.content ?? 'first');

// Asks the browser to look for a new sw.js now; resolves to what became of the worker it found.
const checkForUpdate = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update();
  const worker = registration.installing || registration.waiting;
  if (!worker) return 'none';
  const settled = () => worker.state === 'installed' || worker.state === 'redundant';
  if (settled()) return worker.state;
  return new Promise((resolve) => worker.addEventListener('statechange', () => { if (settled()) resolve(worker.state); }));
});

// The build's own step that writes sw.js for what the folder holds now.
function rewriteWorker(site) {
  execFileSync('cmake', [`-DWORKER=${path.join(repoRoot, 'web/sw.js.in')}`, `-DSITE=${site}`, '-P',
                         path.join(repoRoot, 'web/offline.cmake')]);
}

describe('the page as an app', { concurrency: 2 }, () => {
  const { served, withPage, browser } = sharedBrowser();

  // A browser profile of its own: chromium offers no install in a private (incognito) context,
  // which is what a fresh context is.
  test('is installable: the manifest parses, its icons load at their sizes, the worker controls the page', async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sbs-profile-'));
    // The engagement checks (time on the page, a tap) stand for a player's interest, not the page's.
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), args: [...CHROMIUM_ARGS, '--bypass-app-banner-engagement-checks'],
      headless: true, ...PHONE,
    });
    try {
      await context.addInitScript(() => {
        window.addEventListener('beforeinstallprompt', (event) => {
          event.preventDefault();
          window.__installOffered = true;
        });
      });
      const page = context.pages()[0] ?? await context.newPage();
      const problems = [];
      page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
      page.on('pageerror', (error) => problems.push(error.message));
      const cdp = await context.newCDPSession(page);
      await loadGame(page, served.url);
      const { type, manifest, icons } = await manifestAndIcons(page);
      assert.match(type, /^application\/manifest\+json/);
      assert.equal(manifest.name, 'Side by Side');
      assert.ok(manifest.short_name && manifest.short_name.length <= 12, `short_name ${manifest.short_name}`);
      assert.ok(['fullscreen', 'standalone'].includes(manifest.display), `display ${manifest.display}`);
      assert.equal(manifest.orientation, 'portrait');
      for (const colour of [manifest.theme_color, manifest.background_color]) assert.match(colour, /^#[0-9a-f]{6}$/);
      for (const icon of icons) {
        assert.equal(icon.loaded, icon.sizes, `${icon.src} is ${icon.loaded}, the manifest says ${icon.sizes}`);
        assert.equal(icon.type, 'image/png');
      }
      assert.deepEqual(icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
      // The browser's own reading: no manifest errors, and nothing that stops the install prompt.
      const read = await cdp.send('Page.getAppManifest');
      assert.deepEqual(read.errors, []);
      assert.equal(await controlledReload(page, served.url), true, 'the service worker controls the reloaded page');
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      await until('chromium to offer the install', () => page.evaluate(() => window.__installOffered === true), 30_000);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });

  test('where service workers are not allowed (plain http from another host) the game plays as before', async () => {
    // A name for this machine that is not "localhost": chromium takes its http pages as insecure.
    const port = new URL(served.url).port;
    const insecure = await chromium.launch({
      executablePath: findChromium(), headless: true,
      args: [...CHROMIUM_ARGS, '--host-resolver-rules=MAP game.invalid 127.0.0.1'],
    });
    try {
      const { page, problems } = await openPage(insecure, PHONE);
      await loadGame(page, `http://game.invalid:${port}/`);
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      assert.equal(await page.evaluate(() => window.sbs.offline), 'unavailable');
      await frames(page, 10);
      assert.equal((await dump(page, 'tag:Player')).scene, 'level1');
      assert.deepEqual(problems, []);
    } finally {
      await insecure.close();
    }
  });

  test('after a first visit the game loads and plays with no network', () =>
    withPage(PHONE, async ({ context, page, problems }) => {
      await loadGame(page, served.url);
      assert.equal(await controlledReload(page, served.url), true);
      await context.setOffline(true);
      // Offline, and a page under a query string (the bot) is still the cached page.
      await loadGame(page, `${served.url}?autoplay=1`);
      const start = await dump(page, 'tag:Player');
      await until('the bot to walk the couple', async () => {
        const now = await dump(page, 'tag:Player');
        return now.frame > start.frame + 30 && now.nodes['tag:Player'].position[2] > start.nodes['tag:Player'].position[2];
      }, 60_000);
      const colours = colourBuckets(decodePng(await page.screenshot({ scale: 'css' })));
      assert.ok(colours.buckets >= 24 && colours.hues >= 4, `too few colours offline: ${JSON.stringify(colours)}`);
      // The music the page fetches after the start comes from the offline copy too.
      await until('the music offline', () => page.evaluate(
        () => Object.values(window.sbs.later).length > 0 && Object.values(window.sbs.later).every((s) => s === 'arrived')),
      30_000);
      assert.equal((await cacheNames(page)).length, 1);
      assert.deepEqual(problems, []);
    }));

  test('a new version installs in the background and serves from the next start; a half upload installs nothing', async () => {
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'sbs-site-'));
    fs.cpSync(defaultSite(), site, { recursive: true });
    const own = await startServer(site);
    const opened = await openPage(browser(), PHONE);
    try {
      let { page } = opened;
      await loadGame(page, own.url);
      assert.equal(await controlledReload(page, own.url), true);
      const [first] = await cacheNames(page);
      assert.equal(await siteVersion(page), 'first');

      // The new version's sw.js is up, but its page is not yet: the file does not match its hash.
      const index = path.join(site, 'index.html');
      const oldPage = fs.readFileSync(index, 'utf8');
      const newPage = oldPage.replace('<head>', '<head>\n  <meta name="sbs-test-version" content="second">');
      fs.writeFileSync(index, newPage);
      rewriteWorker(site);
      fs.writeFileSync(index, oldPage);
      assert.equal(await checkForUpdate(page), 'redundant');
      assert.deepEqual(await cacheNames(page), [first]);

      // The upload completes: the new version installs beside the old, which keeps serving.
      fs.writeFileSync(index, newPage);
      assert.equal(await checkForUpdate(page), 'installed');
      assert.equal((await cacheNames(page)).length, 2);
      await loadGame(page, own.url);
      assert.equal(await siteVersion(page), 'first', 'a reload still plays the version it started with');

      // The next start: no page of the old version is open.
      await page.close();
      const seen = [];
      await until('the new version at a new start', async () => {
        page = await opened.context.newPage();
        await loadGame(page, own.url);
        seen.push(await siteVersion(page));
        if (seen.at(-1) === 'second') return true;
        await page.close();
        return false;
      }, 60_000);
      assert.ok(seen.length <= 2, `the new version took ${seen.length} starts`);
      await until('the old cache to go', async () => (await cacheNames(page)).length === 1, 10_000);
      assert.notDeepEqual(await cacheNames(page), [first]);
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.context.close();
      own.server.close();
      fs.rmSync(site, { recursive: true, force: true });
    }
  });

  test('a phone\'s first tap asks for full screen; a mouse click does not; a refusal leaves the game playing', async () => {
    await withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      assert.equal(await page.evaluate(() => window.sbs.fullscreen), 'not asked');
      const finger = new Finger(page, cdp);
      await finger.tap(195, 600);
      const asked = await until('the answer to the full screen request',
                                () => page.evaluate(() => (window.sbs.fullscreen === 'asked' ? null : window.sbs.fullscreen)), 10_000);
      assert.equal(asked, 'granted');
      assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
      // The tap that asked also started the game, and the game fits the new size.
      await frames(page, 5);
      assert.equal((await dump(page, 'tag:Player')).scene, 'level1');
      // Leaving full screen (the browser's Esc or back) is the player's choice: not asked again.
      await page.evaluate(() => document.exitFullscreen());
      await finger.tap(195, 600);
      await frames(page, 5);
      assert.equal(await page.evaluate(() => document.fullscreenElement), null);
      assert.deepEqual(problems, []);
    });

    await withPage(DESKTOP, async ({ page, problems }) => {
      await loadGame(page, served.url);
      await page.mouse.click(270, 700);
      await frames(page, 5);
      assert.equal(await page.evaluate(() => window.sbs.fullscreen), 'not asked');
      assert.equal(await page.evaluate(() => document.fullscreenElement), null);
      assert.deepEqual(problems, []);
    });

    const refuse = () => {
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('not allowed here'));
    };
    await withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      const before = await dump(page, 'tag:Player');
      await new Finger(page, cdp).tap(195, 600);
      await until('the refusal', () => page.evaluate(() => window.sbs.fullscreen === 'refused'), 10_000);
      await frames(page, 30);
      const now = await dump(page, 'tag:Player');
      assert.ok(now.frame > before.frame + 25, `frames ${before.frame} -> ${now.frame}`);
      assert.deepEqual(problems, []);
    }, { initScripts: [refuse] });
  });

  test('a slow device steps the scene down and back up, a step at a time; the interface keeps its pixels', () =>
    withPage({ ...PHONE, viewport: { width: 160, height: 300 } }, async ({ page, cdp, problems }) => {
      await loadGame(page, `${served.url}?autoplay=1`);
      // The median frame interval over 40 frames at the full resolution.
      const interval = () => page.evaluate(() => new Promise((resolve) => {
        const gaps = [];
        let last = 0;
        const step = (now) => {
          if (last) gaps.push(now - last);
          last = now;
          if (gaps.length < 40) requestAnimationFrame(step);
          else resolve(gaps.sort((a, b) => a - b)[20]);
        };
        requestAnimationFrame(step);
      }));
      // SwiftShader on a busy machine may miss 60 Hz at any size: the display's interval is taken
      // as what this machine manages unthrottled, so that only the throttled CPU makes frames slow.
      await page.evaluate(() => window.sbs.fixResolution(true));
      const free = await interval();
      let rate = 40;
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      let slow = await interval();
      if (slow < 2 * free) {
        rate *= 4;
        await cdp.send('Emulation.setCPUThrottlingRate', { rate });
        slow = await interval();
      }
      // Where SwiftShader's own drawing, which no CPU throttling slows, already takes the frame
      // (a machine of two cores), the throttled frames may come little later: the display the page
      // is told of is then one these frames miss by half, so the steps still see a slow device.
      const display = Math.min(1.2 * free, slow / 2);
      await page.evaluate((ms) => { window.sbs.fixResolution(false); window.sbs.displayInterval(ms); }, display);
      const sample = () => page.evaluate(() => ({
        ...window.sbs.stats(), width: document.querySelector('canvas').width, height: document.querySelector('canvas').height,
      }));
      assert.equal((await sample()).pixelRatio, 2);
      const seen = [];
      const reaches = (done) => async () => {
        const s = await sample();
        assert.deepEqual([s.width, s.height], [320, 600], 'the backing store, where the interface draws, keeps its size');
        assert.ok(s.sceneRatio >= 1 && s.sceneRatio <= 2, `scene ratio ${s.sceneRatio}`);
        if (seen.at(-1) !== s.sceneRatio) seen.push(s.sceneRatio);
        return done(s.sceneRatio);
      };
      const oneStepAtATime = (what) => {
        for (let i = 1; i < seen.length; i++) assert.equal(Math.abs(seen[i] - seen[i - 1]), 0.25, `${what}: ${seen}`);
      };
      // How far down a throttled CPU takes the scene depends on how slow the machine is already
      // (the whole ladder is the unit tests'): here, at least two steps down, one at a time, where
      // a calm spell may try one up on the way.
      await until('the scene two steps down', reaches((ratio) => ratio <= 1.5), 180_000);
      assert.equal(seen[0], 2);
      oneStepAtATime('steps down');
      const lowest = seen.at(-1);
      // The CPU back at full speed, and a display whose interval the unthrottled frames keep.
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await page.evaluate((ms) => window.sbs.displayInterval(ms), 2 * free);
      seen.length = 0;
      await until('the scene a step back up', reaches((ratio) => ratio > lowest), 180_000);
      oneStepAtATime('steps back up');
      assert.deepEqual(problems, []);
    }));
});
