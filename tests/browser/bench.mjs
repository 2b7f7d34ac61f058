// Measures the browser page, printed and not asserted: what it downloads (gzipped), how soon it
// draws its first frame, and the frame time of level 1 played by the bot at 390x844, next to the
// native build's numbers taken in the same run.
//
//   node tests/browser/bench.mjs [--site DIR] [--native BUILD_DIR] [--seconds S]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { PHONE, defaultSite, launchBrowser, loadGame, repoRoot, startServer } from './harness.mjs';

const DOWNLOAD_BUDGET = 2_000_000;  // bytes, gzipped, for everything the page loads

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
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const responses = [];
  page.on('response', (response) => responses.push(response));
  await loadGame(page, url);
  const firstFrameMs = await page.evaluate(() => window.sbs.firstFrameMs);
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

async function browserFrames(browser, url) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await loadGame(page, `${url}?autoplay=1`);
  const start = await page.evaluate(() => window.sbs.stats());
  const begun = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const end = await page.evaluate(() => window.sbs.stats());
  const wallMs = Date.now() - begun;
  const scale = await page.evaluate(() => [devicePixelRatio, document.querySelector('canvas').width,
                                           document.querySelector('canvas').height]);
  await context.close();
  const frames = end.frames - start.frames;
  return { frames, cpuMsPerFrame: end.cpuMsPerFrame, msBetweenFrames: wallMs / frames, canvas: scale };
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
  const frames = await browserFrames(browser, served.url);
  const headless = nativeHeadless();
  const drawn = nativeDrawn();

  console.log('web-bench: what the page loads (gzip -9 of each response; "wire" as served)');
  console.log(`  ${'file'.padEnd(28)} ${'status'.padStart(6)} ${'bytes'.padStart(10)} ${'gzipped'.padStart(10)} ${'wire'.padStart(10)}`);
  for (const row of first.rows) {
    console.log(`  ${row.file.padEnd(28)} ${String(row.status).padStart(6)} ${String(row.bytes).padStart(10)} ` +
                `${String(row.gzipped).padStart(10)} ${String(row.wire).padStart(10)}`);
  }
  const total = first.rows.reduce((sum, row) => sum + row.gzipped, 0);
  console.log(`  total gzipped ${kb(total)} of a ${kb(DOWNLOAD_BUDGET)} budget (${total <= DOWNLOAD_BUDGET ? 'within' : 'OVER'})`);
  console.log(`web-bench: navigation to first drawn frame: median ${median(firstFrames).toFixed(0)} ms ` +
              `(${firstFrames.map((ms) => ms.toFixed(0)).join(', ')}), headless chromium, SwiftShader`);
  console.log(`web-bench: level 1, autoplay, 390x844 at device scale 3 (canvas ${frames.canvas[1]}x${frames.canvas[2]}), ` +
              `${seconds} s: ${frames.frames} frames, ${frames.cpuMsPerFrame.toFixed(2)} ms CPU a frame (game + drawing), ` +
              `${frames.msBetweenFrames.toFixed(1)} ms between frames`);
  if (headless.missing) console.log(`web-bench: native headless: not measured (${headless.missing})`);
  else console.log(`web-bench: native headless runner, level 1 autoplay (game only): ${headless.frames} frames, ` +
                   `${(headless.msPerFrame * 1000).toFixed(0)} us a frame, whole process`);
  if (drawn.missing) console.log(`web-bench: native drawn frame: not measured (${drawn.missing})`);
  else console.log(`web-bench: native window frame, level 1 autoplay at 540x960 (game + drawing, llvmpipe): ` +
                   `${drawn.msPerFrame.toFixed(2)} ms a frame, ${drawn.cpuMsPerFrame.toFixed(2)} ms CPU`);
  console.log(JSON.stringify({
    event: 'web-bench', downloadGzipped: total, downloadBudget: DOWNLOAD_BUDGET, firstFrameMs: median(firstFrames),
    browserCpuMsPerFrame: frames.cpuMsPerFrame, browserMsBetweenFrames: frames.msBetweenFrames,
    nativeHeadlessMsPerFrame: headless.msPerFrame ?? null, nativeDrawnMsPerFrame: drawn.msPerFrame ?? null,
  }));
} finally {
  await browser.close();
  served.server.close();
}
