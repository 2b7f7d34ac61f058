// Makes the app screenshots in docs/screenshots: chromium's install prompt for the page, and the
// game opened as an installed app (--app: a window with no browser interface). Both need a real
// (not headless) chromium, so tools/app-screenshots.sh runs this under Xvfb, and the pictures are
// taken of the X screen (ffmpeg's x11grab), the browser's own interface included.
//
//   tools/app-screenshots.sh            (not part of ./test)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS, defaultSite, findChromium, loadGame, repoRoot, startServer, until } from './harness.mjs';

const out = path.join(repoRoot, 'docs/screenshots');
const display = process.env.DISPLAY;
if (!display) throw new Error('no DISPLAY: run tools/app-screenshots.sh, which starts Xvfb');

function grab(file, [width, height]) {
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'x11grab', '-draw_mouse', '0', '-video_size', `${width}x${height}`,
                          '-i', `${display}+0,0`, '-frames:v', '1', file]);
  console.log(`app-screenshots: ${path.relative(repoRoot, file)}`);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const served = await startServer(defaultSite());
// --test-type: no "unsupported command-line flag" bar over the page.
const args = [...CHROMIUM_ARGS, '--bypass-app-banner-engagement-checks', '--window-position=0,0', '--test-type'];
try {
  // The install prompt: the page's beforeinstallprompt, prompted from a click (it needs one).
  {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sbs-shots-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), headless: false, viewport: null, args: [...args, '--window-size=720,900'],
    });
    await context.addInitScript(() => {
      window.addEventListener('beforeinstallprompt', (event) => {
        event.preventDefault();
        window.__installPrompt = event;
      });
    });
    const page = context.pages()[0] ?? await context.newPage();
    await loadGame(page, served.url);
    await until('the install offer', () => page.evaluate(() => Boolean(window.__installPrompt)), 60_000);
    await page.evaluate(() => document.addEventListener('pointerdown', () => window.__installPrompt.prompt(), { once: true }));
    await page.mouse.click(20, 20);
    await pause(2500);
    grab(path.join(out, 'web-install-prompt.png'), [720, 900]);
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  // Opened as the installed app opens: its own window, no address bar or tabs.
  {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sbs-shots-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), headless: false, viewport: null,
      args: [...args, `--app=${served.url}`, '--window-size=390,844'],
    });
    const page = await until('the app window', async () => context.pages().find((p) => p.url().startsWith(served.url)), 30_000);
    await page.waitForFunction(() => Boolean(window.sbs && window.sbs.firstFrameMs), null, { timeout: 90_000 });
    await pause(3000);
    grab(path.join(out, 'web-standalone.png'), [390, 844]);
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
} finally {
  served.server.close();
}
