// What the browser tests and the benchmark share: the site served by tools/serve-web.mjs on a free
// port, Debian's chromium driven by playwright-core (never a downloaded browser), phone emulation,
// touches through the DevTools protocol, and the page's window.sbs hook.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveFolder } from '../../tools/serve-web.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export const defaultSite = () => process.env.SBS_WEB_SITE || path.join(repoRoot, 'build/wasm/site');

// Debian's chromium: SBS_CHROMIUM, else /usr/bin/chromium, else the first chromium on PATH.
export function findChromium() {
  const candidates = [process.env.SBS_CHROMIUM, '/usr/bin/chromium'];
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    if (dir) candidates.push(path.join(dir, 'chromium'), path.join(dir, 'chromium-browser'));
  }
  return candidates.find((c) => c && fs.existsSync(c)) ?? null;
}

// WebGL 2 without a GPU: ANGLE on SwiftShader. The rest keeps the browser from calling home.
export const CHROMIUM_ARGS = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
];

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const PHONE_LANDSCAPE = { ...PHONE, viewport: { width: 844, height: 390 } };
export const DESKTOP = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1, hasTouch: false, isMobile: false };

// Load and frame times stretch under SwiftShader on a small machine; an autoplayed level takes
// about 46 s of game time.
export const LOAD_TIMEOUT = 90_000;
export const RUN_TIMEOUT = 240_000;

export async function launchBrowser() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium: install Debian\'s package chromium or set SBS_CHROMIUM');
  return chromium.launch({ executablePath, args: CHROMIUM_ARGS, headless: true });
}

export function startServer(site = defaultSite()) {
  return serveFolder(site, { port: 0, host: '127.0.0.1' });
}

// A page in a fresh context (own localStorage) that records console errors, uncaught exceptions
// and navigator.vibrate calls.
export async function openPage(browser, device, { initScripts = [], reducedMotion } = {}) {
  const context = await browser.newContext(reducedMotion ? { ...device, reducedMotion } : device);
  await context.addInitScript(() => {
    window.__vibrations = [];
    const record = (pattern) => {
      window.__vibrations.push(pattern);
      return true;
    };
    Object.defineProperty(Navigator.prototype, 'vibrate', { value: record, configurable: true, writable: true });
  });
  for (const script of initScripts) await context.addInitScript(script);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  return { context, page, problems, cdp: await context.newCDPSession(page) };
}

// Several pages at once, but not so many that SwiftShader starves each of them.
export const PAGE_CONCURRENCY = Math.max(2, Math.min(4, Math.floor(os.availableParallelism() / 2)));

// The browser and the site a describe block's tests share, started before them and closed after.
// `served.url` is the site's address once they run and `browser()` the browser;
// `withPage(device, body, options)` opens a page in its own context, runs the body with it and
// closes it, whatever happens.
export function sharedBrowser(site = defaultSite()) {
  let browser;
  const served = { url: null, server: null };
  before(async () => {
    browser = await launchBrowser();
    Object.assign(served, await startServer(site));
  });
  after(async () => {
    await browser?.close();
    served.server?.close();
  });
  async function withPage(device, body, options) {
    const opened = await openPage(browser, device, options);
    try {
      await body(opened);
    } finally {
      await opened.context.close();
    }
  }
  return { served, withPage, browser: () => browser };
}

// Navigates and waits for window.sbs.ready; throws with the page's own message when it rejects.
export async function loadGame(page, url) {
  await page.goto(url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
  await page.waitForFunction(() => Boolean(window.sbs && window.sbs.ready), null, { timeout: LOAD_TIMEOUT });
  const outcome = await page.evaluate(
    () => window.sbs.ready.then(() => 'ready', (error) => `rejected: ${error && error.message ? error.message : error}`));
  if (outcome !== 'ready') throw new Error(`window.sbs.ready ${outcome}`);
}

export async function dump(page, selector) {
  return page.evaluate((s) => window.sbs.dump(s), selector);
}

export async function node(page, selector) {
  const state = await dump(page, selector);
  const found = state && state.nodes && state.nodes[selector];
  if (!found) throw new Error(`dump ${selector}: no such node in ${JSON.stringify(state).slice(0, 300)}`);
  return found;
}

// Waits until the page has drawn `count` more animation frames.
export async function frames(page, count) {
  await page.evaluate((n) => new Promise((resolve) => {
    const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

// Polls fn(page) until it returns a truthy value; the last value is in the error.
export async function until(what, fn, timeout = RUN_TIMEOUT) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// One finger through the DevTools protocol (page.touchscreen only taps). Each step waits for a
// drawn frame, as a real finger spends time between its events.
export class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  async down(x, y) {
    this.at = { x, y };
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await frames(this.page, 2);
  }
  async moveTo(x, y, steps = 10) {
    const from = this.at;
    for (let i = 1; i <= steps; i++) {
      const point = { x: from.x + ((x - from.x) * i) / steps, y: from.y + ((y - from.y) * i) / steps, id: 1 };
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
      await frames(this.page, 1);
    }
    this.at = { x, y };
  }
  async up() {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await frames(this.page, 2);
  }
  async tap(x, y) {
    await this.down(x, y);
    await this.up();
  }
}

export function centre(rect) {
  return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}

// The stored level as the page keeps it: any localStorage item holding a JSON "Level".
export async function storedLevels(page) {
  return page.evaluate(() => {
    const levels = [];
    for (let i = 0; i < localStorage.length; i++) {
      const match = /"Level"\s*:\s*(\d+)/.exec(localStorage.getItem(localStorage.key(i)) ?? '');
      if (match) levels.push(Number(match[1]));
    }
    return levels;
  });
}

// Decodes an 8-bit, non-interlaced PNG (what chromium's screenshots are) into RGBA bytes.
export function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let colourType = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colourType = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error(`PNG: only 8-bit RGB or RGBA, not interlaced (depth ${data[8]}, type ${colourType})`);
      }
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      for (let c = 0; c < 3; c++) pixels[(y * width + x) * 4 + c] = line[x * channels + c];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels };
}

// How colourful a picture is: the pixels binned by 3 bits a channel (512 bins), how many bins hold
// at least 0.1% of the pixels and the share of the largest; and, of the strongly coloured pixels
// (saturation and value at least 0.4), how many of twelve 30-degree hue sectors hold at least 0.2%
// of the picture. A smooth page background or a text page fills few sectors; a level's grass,
// hearts, gifts and sky fill many.
export function colourBuckets({ width, height, pixels }) {
  const counts = new Map();
  const sectors = new Array(12).fill(0);
  for (let i = 0; i < width * height; i++) {
    const r = pixels[i * 4];
    const g = pixels[i * 4 + 1];
    const b = pixels[i * 4 + 2];
    const key = ((r >> 5) << 6) | ((g >> 5) << 3) | (b >> 5);
    counts.set(key, (counts.get(key) ?? 0) + 1);
    const max = Math.max(r, g, b);
    const chroma = max - Math.min(r, g, b);
    if (max >= 102 && chroma >= 0.4 * max) {
      let hue = max === r ? (g - b) / chroma : max === g ? 2 + (b - r) / chroma : 4 + (r - g) / chroma;
      hue = ((hue * 60) % 360 + 360) % 360;
      sectors[Math.floor(hue / 30) % 12]++;
    }
  }
  const total = width * height;
  const sizes = [...counts.values()];
  return {
    buckets: sizes.filter((n) => n >= total * 0.001).length,
    largestShare: Math.max(...sizes) / total,
    hues: sectors.filter((n) => n >= total * 0.002).length,
  };
}
