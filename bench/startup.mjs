#!/usr/bin/env node
// Start-up of the browser build in headless Chromium on a landscape phone (844 × 390, pixel ratio 3, touch),
// over several cold loads: time to the first frame, the longest main-thread task before it and while playing
// (PerformanceObserver long tasks: none means every task stayed under 50 ms), JS heap and wasm memory at the menu
// and through a whole run flown by the autopilot, and the download by file.
//
//   node bench/startup.mjs [--loads N] [--no-run] [--dir build/web/app]
//
// Prints one line per load and the median of each figure. A benchmark, not a test: it fails only when the page
// does not start.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveBuild, chromiumArgs, chromiumPath, phone } from '../tests/e2e/browser/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'tests/e2e/package.json'))('playwright-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const loads = Math.max(1, Number(option('--loads', 5)) || 5);
const withRun = !args.includes('--no-run');
const dir = resolve(option('--dir', join(root, 'build/web/app')));

// Before any page script: long tasks, and the moment the game reports its first frame.
function instrument() {
  window.__bench = { tasks: [], firstFrame: null };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__bench.tasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: 'longtask', buffered: true });
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      module = m;
      const first = m.onFirstFrame;
      m.onFirstFrame = function () {
        if (window.__bench.firstFrame === null) window.__bench.firstFrame = performance.now();
        return first && first.apply(this, arguments);
      };
    },
  });
}

const MiB = 1024 * 1024;
async function memory(page, cdp) {
  const heap = await cdp.send('Runtime.getHeapUsage');
  const wasm = await page.evaluate(() => {
    const m = window.Module;
    const buffer = (m && m.HEAPU8 && m.HEAPU8.buffer) || (m && m.wasmMemory && m.wasmMemory.buffer);
    return buffer ? buffer.byteLength : null;
  });
  return { heap: heap.usedSize, wasm };
}

async function oneLoad(browser, host) {
  const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.addInitScript(instrument);
  const from = host.served.length;
  await page.goto(host.url);
  await page.waitForFunction(() => window.__bench.firstFrame !== null, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.__bench.firstFrame);
  // The menu settles: whatever finishes in the background has its chance to.
  await page.waitForTimeout(3000);
  const menu = await memory(page, cdp);
  const tasks = await page.evaluate(() => window.__bench.tasks);
  const longest = (list) => Math.max(0, ...list.map((t) => t.duration));
  const result = {
    firstFrame, menu, run: null,
    longest: { toFirstFrame: longest(tasks.filter((t) => t.start < firstFrame)), atMenu: longest(tasks.filter((t) => t.start >= firstFrame)) },
    files: host.served.slice(from),
  };
  if (withRun) {
    await page.goto(host.url + '?scene=Test_Game&autoplay=');
    await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
    const peak = { heap: 0, wasm: 0 };
    const until = Date.now() + 120000;
    let ended = false;
    while (!ended && Date.now() < until) {
      await page.waitForTimeout(500);
      const m = await memory(page, cdp);
      peak.heap = Math.max(peak.heap, m.heap);
      peak.wasm = Math.max(peak.wasm, m.wasm || 0);
      ended = await page.evaluate(() => {
        const s = window.featherway.state();
        return !!(s && s.end_panel && s.end_panel.shown);
      });
    }
    const tasks = await page.evaluate(() => window.__bench.tasks);
    const after = await page.evaluate(() => window.__bench.firstFrame);
    result.run = { peak, ended, longestTask: Math.max(0, ...tasks.filter((t) => t.start > after).map((t) => t.duration)) };
    await page.goto('about:blank');
  }
  await context.close();
  return result;
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : null;
};
const ms = (x) => (x === null ? '-' : `${Math.round(x)} ms`);
const mib = (x) => (x === null || x === undefined ? '-' : `${(x / MiB).toFixed(1)} MiB`);
const mb = (x) => (x === null || x === undefined ? '-' : `${(x / 1e6).toFixed(1)} MB`);
const task = (x) => (x > 0 ? ms(x) : '< 50 ms');

const host = await serveBuild(dir);
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
try {
  const rows = [];
  for (let i = 0; i < loads; i++) {
    const r = await oneLoad(browser, host);
    rows.push(r);
    console.log(
      `load ${i + 1}: first frame ${ms(r.firstFrame)}, longest task ${task(r.longest.toFirstFrame)} to it and ` +
        `${task(r.longest.atMenu)} at the menu` +
        (r.run ? `, ${task(r.run.longestTask)} in the run` : '') +
        `; menu: JS heap ${mb(r.menu.heap)}, wasm ${mib(r.menu.wasm)}` +
        (r.run ? `; run (${r.run.ended ? 'to its end' : 'cut at 2 min'}): JS heap ${mb(r.run.peak.heap)}, wasm ${mib(r.run.peak.wasm)}` : ''));
  }
  console.log(`\nmedian of ${loads} loads:`);
  console.log(`  time to first frame      ${ms(median(rows.map((r) => r.firstFrame)))}`);
  console.log(`  longest task to it       ${task(median(rows.map((r) => r.longest.toFirstFrame)))}`);
  console.log(`  longest task at the menu ${task(median(rows.map((r) => r.longest.atMenu)))}`);
  if (withRun) console.log(`  longest task in the run  ${task(median(rows.map((r) => r.run.longestTask)))}`);
  console.log(`  JS heap at the menu      ${mb(median(rows.map((r) => r.menu.heap)))}`);
  console.log(`  wasm memory at the menu  ${mib(median(rows.map((r) => r.menu.wasm)))}`);
  if (withRun) {
    console.log(`  JS heap, run's peak      ${mb(median(rows.map((r) => r.run.peak.heap)))}`);
    console.log(`  wasm memory, run's peak  ${mib(median(rows.map((r) => r.run.peak.wasm)))}`);
  }
  // The download of the first load, by file (what a player's phone fetches on a first visit).
  const files = new Map();
  for (const f of rows[0].files.filter((f) => f.status === 200)) files.set(f.path || 'index.html', (files.get(f.path) || 0) + f.bytes);
  let total = 0;
  console.log('\ndownload of a first visit, as sent (gzip):');
  for (const [path, bytes] of files) {
    total += bytes;
    console.log(`  ${path.padEnd(28)} ${(bytes / 1000).toFixed(1).padStart(7)} KB`);
  }
  console.log(`  ${'total'.padEnd(28)} ${(total / 1000).toFixed(1).padStart(7)} KB`);
} finally {
  await browser.close();
  await host.close();
}
