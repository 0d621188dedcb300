#!/usr/bin/env node
// The browser build as a mid-range phone runs it: headless Chromium on a landscape phone with its CPU slowed 4×
// (DevTools' CPU throttling), a Chromium trace of the page's main thread from the navigation on. For each build it
// reports, per load:
//   - the start: main-thread CPU and wall time up to the first frame, and its tasks over 50 ms (long tasks);
//   - a run flown by the autopilot (`?scene=Test_Game&autoplay`) for --seconds: main-thread time per frame (every
//     top-level task between one animation frame and the next: median, p99, max), long tasks, and the garbage
//     collector's pauses on that thread (major and minor: count, total, longest);
//   - with --visit, a first visit with the service worker allowed: every file fetched, how often and how many bytes.
//
//   node bench/page.mjs [--dir DIR]... [--loads N] [--seconds S] [--rate R] [--visit] [--no-run] [--trace FILE]
//
// (--trace keeps the last trace taken, for chrome://tracing or DevTools.)
//
// Several --dir are measured side by side, their loads interleaved (A, B, A, B, ...), so a busy machine slows each
// alike: keep a copy of one build (cp -r build/web/app /tmp/fw-before) and compare it with the next. "wall" is time
// as the slowed phone sees it; "CPU" is the thread's own time, which the slowing stretches too (it keeps the thread
// busy), but which time spent waiting for other threads and processes leaves out. A benchmark, not a test: it fails
// only when a page does not start.
import { writeFileSync } from 'node:fs';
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
const dirs = args.flatMap((a, i) => (a === '--dir' && i + 1 < args.length ? [resolve(args[i + 1])] : []));
if (!dirs.length) dirs.push(join(root, 'build/web/app'));
const loads = Math.max(1, Number(option('--loads', 1)) || 1);
const seconds = Math.max(1, Number(option('--seconds', 90)) || 90);
const rate = Math.max(1, Number(option('--rate', 4)) || 4);
const withRun = !args.includes('--no-run');
const withVisit = args.includes('--visit');
const traceFile = option('--trace', '');

// Top-level tasks and what ran in them; the garbage collector's main-thread pauses; animation frames; the page's
// marks (the game's first frame).
const categories = [
  'toplevel', 'devtools.timeline', 'blink.user_timing',
];

async function trace(cdp, during) {
  await cdp.send('Tracing.start', {
    transferMode: 'ReturnAsStream',
    traceConfig: { recordMode: 'recordContinuously', includedCategories: categories, excludedCategories: ['*'] },
  });
  await during();
  const done = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
  await cdp.send('Tracing.end');
  const { stream } = await done;
  const parts = [];
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle: stream, size: 1 << 22 });
    parts.push(chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString() : chunk.data);
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  const text = parts.join('');
  if (traceFile) writeFileSync(traceFile, text);
  const parsed = JSON.parse(text);
  return Array.isArray(parsed) ? parsed : parsed.traceEvents;
}

// The page's main thread: the renderer thread that reported the game's first frame.
function mainThread(events) {
  const mark = events.find((e) => e.name === 'featherway-first-frame');
  if (!mark) return null;
  return { pid: mark.pid, tid: events.find((e) => e.pid === mark.pid && e.ph === 'M' && e.name === 'thread_name' &&
    e.args && e.args.name === 'CrRendererMain')?.tid ?? mark.tid, firstFrame: mark.ts };
}

// Tasks of one thread that are not inside another (µs: ts, dur wall, tdur CPU).
function topLevelTasks(events, thread) {
  const tasks = events.filter((e) => e.pid === thread.pid && e.tid === thread.tid && e.ph === 'X' &&
    (e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask') && e.dur !== undefined)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const top = [];
  let end = -Infinity;
  for (const t of tasks) {
    if (t.ts < end) continue;
    top.push({ ts: t.ts, dur: t.dur, tdur: t.tdur ?? t.dur });
    end = t.ts + t.dur;
  }
  return top;
}

const quantile = (xs, q) => {
  if (!xs.length) return null;
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))];
};
const sum = (xs) => xs.reduce((a, b) => a + b, 0);

function analyse(events, from) {
  const thread = mainThread(events);
  if (!thread) throw new Error('the trace has no first frame of the game');
  const on = (e) => e.pid === thread.pid && e.tid === thread.tid;
  const tasks = topLevelTasks(events, thread).filter((t) => t.ts >= from);
  const before = tasks.filter((t) => t.ts < thread.firstFrame);
  const fired = events.filter((e) => on(e) && e.name === 'FireAnimationFrame' && e.ph === 'X' && e.ts > thread.firstFrame)
    .sort((a, b) => a.ts - b.ts);
  const frames = fired.map((e) => e.ts);
  const gc = events.filter((e) => on(e) && e.ph === 'X' && (e.name === 'MajorGC' || e.name === 'MinorGC') &&
    e.ts > thread.firstFrame);
  return { thread, tasks, before, frames, fired, gc };
}

// Main-thread time per animation frame: each top-level task belongs to the frame it starts in.
function perFrame(tasks, frames, field) {
  const out = [];
  let i = 0;
  for (let f = 0; f + 1 < frames.length; f++) {
    let total = 0;
    while (i < tasks.length && tasks[i].ts < frames[f]) i++;
    // The task that fires the frame starts a little before its FireAnimationFrame event.
    if (i > 0 && tasks[i - 1].ts + tasks[i - 1].dur > frames[f]) total += tasks[i - 1][field];
    while (i < tasks.length && tasks[i].ts < frames[f + 1]) total += tasks[i++][field];
    out.push(total / 1000);
  }
  return out;
}

async function pageFor(browser, { serviceWorkers = 'block' } = {}) {
  const context = await browser.newContext({ ...phone, serviceWorkers });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return { context, page, cdp };
}

async function measureStart(browser, host) {
  const { context, page, cdp } = await pageFor(browser);
  let from = 0;
  const events = await trace(cdp, async () => {
    from = (await cdp.send('Runtime.evaluate', { expression: 'performance.timeOrigin', returnByValue: true })).result.value;
    await page.goto(host.url);
    await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 120000 });
  });
  await context.close();
  const { before, thread } = analyse(events, 0);
  const start = before.length ? before[0].ts : thread.firstFrame;
  return {
    cpu: sum(before.map((t) => t.tdur)) / 1000,
    wall: (thread.firstFrame - start) / 1000,
    busy: sum(before.map((t) => t.dur)) / 1000,
    longTasks: before.filter((t) => t.dur > 50000).map((t) => t.dur / 1000),
    from,
  };
}

async function measureRun(browser, host) {
  const { context, page, cdp } = await pageFor(browser);
  let ended = false;
  const events = await trace(cdp, async () => {
    await page.goto(host.url + '?scene=Test_Game&autoplay=');
    await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 120000 });
    // Waits on the page's own clock so that a slow machine still plays the whole stretch.
    await page.waitForFunction((ms) => {
      const s = window.__benchStart || (window.__benchStart = performance.now());
      return performance.now() - s >= ms;
    }, seconds * 1000, { timeout: seconds * 1000 * 4 + 60000, polling: 1000 });
    ended = await page.evaluate(() => {
      const s = window.featherway.state();
      return !!(s && s.end_panel && s.end_panel.shown);
    });
  });
  await context.close();
  const { tasks, frames, fired, gc } = analyse(events, 0);
  const after = tasks.filter((t) => t.ts > frames[0]);
  const wall = perFrame(after, frames, 'dur'), cpu = perFrame(after, frames, 'tdur');
  const stats = (xs) => ({ median: quantile(xs, 0.5), p99: quantile(xs, 0.99), max: Math.max(0, ...xs) });
  const gcOf = (name) => gc.filter((e) => e.name === name).map((e) => e.dur / 1000);
  return {
    frames: frames.length,
    seconds: frames.length > 1 ? (frames[frames.length - 1] - frames[0]) / 1e6 : 0,
    // The game's own frame (the animation frame's callback) and all the main thread did per frame.
    game: stats(fired.map((e) => e.dur / 1000)),
    gameCpu: stats(fired.map((e) => (e.tdur ?? e.dur) / 1000)),
    wall: stats(wall),
    cpu: stats(cpu),
    longTasks: after.filter((t) => t.dur > 50000).map((t) => t.dur / 1000),
    major: gcOf('MajorGC'),
    minor: gcOf('MinorGC'),
    ended,
  };
}

// A first visit as a phone makes it with the service worker: until the worker has filled its cache and the
// network has been quiet for two seconds.
async function measureVisit(browser, host) {
  const { context, page } = await pageFor(browser, { serviceWorkers: 'allow' });
  const from = host.served.length;
  await page.goto(host.url);
  await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 120000 });
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  let count = -1;
  while (count !== host.served.length) {
    count = host.served.length;
    await page.waitForTimeout(2000);
  }
  await context.close();
  const files = new Map();
  for (const f of host.served.slice(from)) {
    const key = f.path || 'index.html';
    const e = files.get(key) || { times: 0, bytes: 0, revalidated: 0 };
    if (f.status === 304) e.revalidated++;
    else e.times++;
    e.bytes += f.bytes;
    files.set(key, e);
  }
  return files;
}

const ms = (x, digits = 2) => (x === null || x === undefined ? '-' : `${x.toFixed(digits)} ms`);
const list = (xs) => (xs.length ? `${xs.length} (${xs.map((x) => Math.round(x)).join(', ')} ms)` : 'none');
const gcLine = (xs) => (xs.length ? `${xs.length}, ${ms(sum(xs), 1)} in all, longest ${ms(Math.max(...xs), 1)}` : 'none');

const hosts = [];
for (const d of dirs) hosts.push(await serveBuild(d));
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
const results = dirs.map(() => ({ starts: [], runs: [], visit: null }));
try {
  for (let i = 0; i < loads; i++) {
    for (let b = 0; b < dirs.length; b++) {
      const s = await measureStart(browser, hosts[b]);
      results[b].starts.push(s);
      console.log(`[${b + 1}] start ${i + 1}: CPU ${ms(s.cpu, 0)} to the first frame (${ms(s.wall, 0)} wall at ${rate}×), ` +
        `tasks over 50 ms: ${list(s.longTasks)}`);
    }
    if (!withRun) continue;
    for (let b = 0; b < dirs.length; b++) {
      const r = await measureRun(browser, hosts[b]);
      results[b].runs.push(r);
      console.log(`[${b + 1}] run ${i + 1}: ${r.frames} frames in ${r.seconds.toFixed(1)} s; the game's frame wall ` +
        `${ms(r.game.median, 3)} median, ${ms(r.game.p99)} p99, ${ms(r.game.max)} max, CPU ${ms(r.gameCpu.median, 3)} median, ` +
        `${ms(r.gameCpu.p99)} p99; all the main thread per frame wall ` +
        `${ms(r.wall.median, 3)} median, ${ms(r.wall.p99)} p99, ${ms(r.wall.max)} max; CPU ${ms(r.cpu.median, 3)} median, ` +
        `${ms(r.cpu.p99)} p99; long tasks ${list(r.longTasks)}; major GC ${gcLine(r.major)}; minor GC ${gcLine(r.minor)}`);
    }
  }
  if (withVisit) for (let b = 0; b < dirs.length; b++) results[b].visit = await measureVisit(browser, hosts[b]);
} finally {
  await browser.close();
  for (const h of hosts) await h.close();
}

const median = (xs) => quantile(xs.filter((x) => x !== null && x !== undefined), 0.5);
console.log(`\nAt ${rate}× CPU throttling, median of ${loads} load(s):`);
for (let b = 0; b < dirs.length; b++) {
  const r = results[b];
  console.log(`[${b + 1}] ${dirs[b]}`);
  console.log(`  start: main-thread CPU to the first frame ${ms(median(r.starts.map((s) => s.cpu)), 0)}, ` +
    `wall ${ms(median(r.starts.map((s) => s.wall)), 0)}, longest task before it ` +
    `${ms(median(r.starts.map((s) => Math.max(0, ...s.longTasks))), 0)}, tasks over 50 ms ` +
    `${median(r.starts.map((s) => s.longTasks.length))}`);
  if (r.runs.length) {
    const m = (f) => median(r.runs.map(f));
    console.log(`  run of ${seconds} s: the game's frame ${ms(m((x) => x.game.median), 3)} median, ${ms(m((x) => x.game.p99))} p99 ` +
      `(CPU ${ms(m((x) => x.gameCpu.median), 3)}, ${ms(m((x) => x.gameCpu.p99))})`);
    console.log(`    all the main thread per frame ${ms(m((x) => x.wall.median), 3)} median, ` +
      `${ms(m((x) => x.wall.p99))} p99 (CPU ${ms(m((x) => x.cpu.median), 3)}, ${ms(m((x) => x.cpu.p99))}); ` +
      `long tasks ${m((x) => x.longTasks.length)}; major GCs ${m((x) => x.major.length)} ` +
      `(longest ${ms(m((x) => Math.max(0, ...x.major)), 1)}); minor GCs ${m((x) => x.minor.length)}`);
  }
  if (r.visit) {
    let total = 0;
    console.log('  first visit with the service worker (as sent):');
    for (const [path, f] of r.visit) {
      total += f.bytes;
      console.log(`    ${path.padEnd(30)} ${String(f.times).padStart(2)}× ${(f.bytes / 1000).toFixed(1).padStart(7)} KB` +
        (f.revalidated ? `  (+${f.revalidated} revalidated)` : ''));
    }
    console.log(`    ${'total'.padEnd(30)}    ${(total / 1000).toFixed(1).padStart(7)} KB`);
  }
}
