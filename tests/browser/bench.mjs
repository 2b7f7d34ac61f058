// Measures the browser page, printed and not asserted: what it downloads (gzipped), how soon it
// draws its first frame, and the frame time of level 1 played by the bot at 390x844 (frame
// intervals with the resolution steps and with the scene held at full resolution), next to the
// native build's numbers taken in the same run.
//
//   node tests/browser/bench.mjs [--site DIR] [--native BUILD_DIR] [--seconds S]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { PHONE, defaultSite, launchBrowser, loadGame, repoRoot, startServer } from './harness.mjs';

const DOWNLOAD_BUDGET = 600_000;  // bytes, gzipped, for everything the first level needs (as tools/wasm-size.sh)

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] !== undefined ? process.argv[i + 1] : fallback;
}
const site = path.resolve(repoRoot, option('--site', defaultSite()));
const nativeBuild = path.resolve(repoRoot, option('--native', 'build/ci'));
const seconds = Number(option('--seconds', '5'));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;

async function download(browser, url) {
  // The offline copy's worker fetches the site again after the first frame: not what the first
  // level waits for.
  const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
  const page = await context.newPage();
  const responses = [];
  page.on('response', (response) => responses.push(response));
  await loadGame(page, url);
  const firstFrameMs = await page.evaluate(() => window.sbs.firstFrameMs);
  // The music comes after the first frame: the level's own track counts (the level plays it), the
  // others are printed apart.
  await page.waitForFunction(() => Object.values(window.sbs.later).every((s) => s !== 'waiting' && s !== 'fetching'),
    null, { timeout: 60_000 });
  const music = await page.evaluate(() => window.sbs.audio().music);
  const rows = [];
  for (const response of responses) {
    const body = await response.body().catch(() => Buffer.alloc(0));
    const sizes = await response.request().sizes().catch(() => ({ responseBodySize: NaN }));
    rows.push({
      file: new URL(response.url()).pathname,
      status: response.status(),
      bytes: body.length,
      gzipped: zlib.gzipSync(body, { level: 9 }).length,
      wire: sizes.responseBodySize,
    });
    const file = rows.at(-1).file;
    rows.at(-1).later = file.includes('/sounds/') && !file.endsWith(`/sounds/${music}.ogg`);
  }
  await context.close();
  return { rows, firstFrameMs };
}

async function firstFrame(browser, url) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await loadGame(page, url);
  const ms = await page.evaluate(() => window.sbs.firstFrameMs);
  await context.close();
  return ms;
}

// Level 1 autoplayed for `seconds`: frames, CPU time a frame, and the intervals between animation
// frames (p50, p95). `fixed`: the scene held at the full resolution (as before the resolution
// steps); otherwise the steps are given a few seconds to settle first.
async function browserFrames(browser, url, fixed) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await loadGame(page, `${url}?autoplay=1`);
  await page.evaluate((f) => window.sbs.fixResolution(f), fixed);
  if (!fixed) await new Promise((resolve) => setTimeout(resolve, 4000));
  const start = await page.evaluate(() => window.sbs.stats());
  const begun = Date.now();
  const gaps = await page.evaluate((ms) => new Promise((resolve) => {
    const list = [];
    let last = 0;
    const end = performance.now() + ms;
    const step = (now) => {
      if (last) list.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(step);
      else resolve(list);
    };
    requestAnimationFrame(step);
  }), seconds * 1000);
  const end = await page.evaluate(() => window.sbs.stats());
  const wallMs = Date.now() - begun;
  const scale = await page.evaluate(() => [devicePixelRatio, document.querySelector('canvas').width,
                                           document.querySelector('canvas').height]);
  await context.close();
  const frames = end.frames - start.frames;
  gaps.sort((a, b) => a - b);
  const at = (share) => gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * share))];
  return { frames, cpuMsPerFrame: end.cpuMsPerFrame, msBetweenFrames: wallMs / frames, canvas: scale,
           p50: at(0.5), p95: at(0.95), sceneRatio: end.sceneRatio };
}

// The native runner, game only: the bot plays level 1 headless; whole-process time per frame.
function nativeHeadless() {
  const runner = path.join(nativeBuild, 'sidebyside');
  if (!fs.existsSync(runner)) return { missing: runner };
  const begun = process.hrtime.bigint();
  const out = execFileSync(runner, ['--headless', '--level', '1', '--autoplay'], { encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - begun) / 1e6;
  const ending = out.split('\n').filter(Boolean).map((l) => JSON.parse(l)).find((l) => l.event === 'ending');
  return { frames: ending.frame, msPerFrame: ms / ending.frame, ms };
}

// The native window's frame, game and drawing: the render benchmark's level 1 play-through at
// 540x960 under Xvfb (Mesa's llvmpipe), where both exist.
function nativeDrawn() {
  const bench = path.join(nativeBuild, 'bench', 'sbs_render_bench');
  if (!fs.existsSync(bench)) return { missing: bench };
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', bench,
                                          '--benchmark_filter=BM_Level1Play', '--benchmark_format=json'],
                             { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 120_000 });
    const result = JSON.parse(out).benchmarks.find((b) => b.name.startsWith('BM_Level1Play'));
    if (result.error_occurred) return { missing: result.error_message };
    return { msPerFrame: result.real_time, cpuMsPerFrame: result.cpu_time };
  } catch (error) {
    return { missing: `xvfb-run ${bench}: ${error.message.split('\n')[0]}` };
  }
}

const browser = await launchBrowser();
const served = await startServer(site);
try {
  const first = await download(browser, served.url);
  const firstFrames = [first.firstFrameMs, await firstFrame(browser, served.url), await firstFrame(browser, served.url)];
  const full = await browserFrames(browser, served.url, true);
  const frames = await browserFrames(browser, served.url, false);
  const headless = nativeHeadless();
  const drawn = nativeDrawn();

  console.log('web-bench: what the page loads (gzip -9 of each response; "wire" as served)');
  console.log(`  ${'file'.padEnd(28)} ${'status'.padStart(6)} ${'bytes'.padStart(10)} ${'gzipped'.padStart(10)} ${'wire'.padStart(10)}`);
  const line = (row, note = '') =>
    console.log(`  ${row.file.padEnd(28)} ${String(row.status).padStart(6)} ${String(row.bytes).padStart(10)} ` +
                `${String(row.gzipped).padStart(10)} ${String(row.wire).padStart(10)}${note}`);
  for (const row of first.rows) if (!row.later) line(row);
  const total = first.rows.reduce((sum, row) => sum + (row.later ? 0 : row.gzipped), 0);
  console.log(`  total gzipped ${kb(total)} of a ${kb(DOWNLOAD_BUDGET)} budget (${total <= DOWNLOAD_BUDGET ? 'within' : 'OVER'})`);
  for (const row of first.rows) if (row.later) line(row, '  (after the start)');
  console.log(`web-bench: navigation to first drawn frame: median ${median(firstFrames).toFixed(0)} ms ` +
              `(${firstFrames.map((ms) => ms.toFixed(0)).join(', ')}), headless chromium, SwiftShader`);
  console.log(`web-bench: level 1, autoplay, 390x844 at device scale 3 (canvas ${frames.canvas[1]}x${frames.canvas[2]}), ` +
              `${seconds} s: ${frames.frames} frames, ${frames.cpuMsPerFrame.toFixed(2)} ms CPU a frame (game + drawing), ` +
              `${frames.msBetweenFrames.toFixed(1)} ms between frames`);
  for (const [name, f] of [['scene at full resolution', full], [`resolution steps (scene at ${frames.sceneRatio}x)`, frames]]) {
    console.log(`web-bench: level 1 frame interval, ${name}: p50 ${f.p50.toFixed(1)} ms, p95 ${f.p95.toFixed(1)} ms`);
  }
  if (headless.missing) console.log(`web-bench: native headless: not measured (${headless.missing})`);
  else console.log(`web-bench: native headless runner, level 1 autoplay (game only): ${headless.frames} frames, ` +
                   `${(headless.msPerFrame * 1000).toFixed(0)} us a frame, whole process`);
  if (drawn.missing) console.log(`web-bench: native drawn frame: not measured (${drawn.missing})`);
  else console.log(`web-bench: native window frame, level 1 autoplay at 540x960 (game + drawing, llvmpipe): ` +
                   `${drawn.msPerFrame.toFixed(2)} ms a frame, ${drawn.cpuMsPerFrame.toFixed(2)} ms CPU`);
  console.log(JSON.stringify({
    event: 'web-bench', downloadGzipped: total, downloadBudget: DOWNLOAD_BUDGET, firstFrameMs: median(firstFrames),
    browserCpuMsPerFrame: frames.cpuMsPerFrame, browserMsBetweenFrames: frames.msBetweenFrames,
    frameIntervalP50: frames.p50, frameIntervalP95: frames.p95, sceneRatio: frames.sceneRatio,
    fullResolutionFrameIntervalP50: full.p50, fullResolutionFrameIntervalP95: full.p95,
    nativeHeadlessMsPerFrame: headless.msPerFrame ?? null, nativeDrawnMsPerFrame: drawn.msPerFrame ?? null,
  }));
} finally {
  await browser.close();
  served.server.close();
}
