// The page half of the fuzz campaign: random sessions of the browser build in headless Chromium, as a phone meets
// them. Each session starts from storage that is empty, full or holding junk, sometimes offline after a first
// visit, then plays a seeded mix of touch storms, taps on the game's buttons, rotations, visibility flips, focus
// losses, lost and restored GPU contexts and reloads in the middle of a run. It ends visible and on its side, and
// checks that frames run, that a last tap is seen, and that no page error or console error appeared.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const kKey = 'featherway/save';

// Junk a phone's storage may hold where the game keeps its copy.
function Junk(r) {
  return r.pick([
    () => '{"version": 1, "shooter_id": 2, "bgm_volum": 0.4',
    () => `{"version": 1, "bgm_volum": ${'['.repeat(20000)}${']'.repeat(20000)}}`,
    () => '{"version": 9, "skin": 1, "ghosts": [1, 2, 3]}',
    () => '\u0000\u001b[2J' + 'x'.repeat(r.int(1, 4000)),
    () => JSON.stringify({ version: 1, best_score: [1e308, -5, 'NaN'], shooter_id: -1, hint_seen: 'yes' }),
    () => 'y'.repeat(1200000),
  ])();
}

// The session's plan, from its seed alone.
function Plan(r) {
  return {
    query: r.pick(['', '?scene=Test_Game', '?scene=Flight_Test', '?scene=Test_Game&autoplay', '?seed=' + r.int(0, 1e6)]),
    storage: r.pick(['empty', 'empty', 'junk', 'full']),
    offline: r.chance(0.15),
    upright: r.chance(0.1),
    steps: Array.from({ length: r.int(8, 30) }, () =>
      r.pick(['storm', 'storm', 'tap', 'tap', 'tap', 'rotate', 'hide', 'blur', 'gpu', 'gpu', 'reload', 'wait'])),
  };
}

export async function RunPages(o, Random, root) {
  const require = createRequire(path.join(root, 'tests/e2e/package.json'));
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch {
    throw new Error('no playwright-core in tests/e2e/node_modules (npm ci --prefix tests/e2e)');
  }
  const { serveBuild, chromiumArgs, chromiumPath, phone } =
    await import(pathToFileURL(path.join(root, 'tests/e2e/browser/serve.mjs')).href);
  const site = path.resolve(process.env.FW_WEB_DIR || path.join(root, 'build/web/app'));
  if (!fs.existsSync(path.join(site, 'featherway.js'))) throw new Error(`no browser build in ${site} (scripts/build web)`);

  const launch = () => chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
  let browser = await launch();
  let relaunching = null;
  // A browser that went away (out of memory on a busy machine) is started again; the session that saw it counts.
  const live = async () => {
    if (browser.isConnected()) return browser;
    if (!relaunching) relaunching = launch().then((b) => { browser = b; relaunching = null; return b; });
    return relaunching;
  };
  const started = Date.now(), deadline = started + o.minutes * 60_000;
  const tally = { sessions: 0, frames: 0, steps: 0, losses: 0, reloads: 0, faults: 0, failed: [] };
  let next = 0;

  const session = async (index, host) => {
    const r = Random((o.seed * 1000003 + index * 7919 + 17) >>> 0);
    const plan = Plan(r);
    const notes = [`# session ${index}: ${JSON.stringify({ ...plan, steps: undefined })}`];
    const errors = [];
    const upright = { width: phone.viewport.height, height: phone.viewport.width };
    // An offline start needs a first visit that ran (its first frame registers the service worker): on its side.
    const context = await (await live()).newContext({
      ...phone, serviceWorkers: plan.offline ? 'allow' : 'block',
      viewport: plan.upright && !plan.offline ? upright : phone.viewport,
    });
    try {
      const page = await context.newPage();
      page.on('pageerror', (e) => errors.push('page error: ' + e.message));
      page.on('console', (m) => { if (m.type() === 'error') errors.push('console error: ' + m.text()); });
      await page.addInitScript(() => {
        let hidden = false;
        Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
        Object.defineProperty(document, 'hidden', { get: () => hidden });
        window.fuzzHide = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
      });
      const cdp = await context.newCDPSession(page);
      const state = () => page.evaluate(() => window.featherway.state());
      // Upright, the game builds its scene but holds its first frame until the phone is turned.
      const running = () => page.waitForFunction(() => window.featherway && (window.featherway.running ||
        (innerHeight > innerWidth && !!(window.featherway.state() || {}).log)), null, { timeout: 120000, polling: 100 });
      const logged = (start) => page.evaluate((t) => window.featherway.state().log.filter((l) => l.text.startsWith(t))
        .reduce((n, l) => n + (l.count || 1), 0), start);
      const loggedAgain = (start, n) => page.waitForFunction(([t, c]) => window.featherway.state().log
        .filter((l) => l.text.startsWith(t)).reduce((m, l) => m + (l.count || 1), 0) > c, [start, n], { timeout: 30000 });
      const frames = async (n) => {
        const from = (await state()).frame;
        await page.waitForFunction((f) => window.featherway.state().frame >= f, from + n, { timeout: 30000 });
      };
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i + 1 })) });
      const size = () => page.viewportSize();
      // A page load on a busy machine takes as long as a start may (see running).
      const load = { timeout: 120000 };

      if (plan.offline) {
        // A first visit fills the service worker's cache; the session then starts with the network gone.
        await page.goto(host.url + plan.query, load);
        await running();
        await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 120000 });
        await context.setOffline(true);
        host.offline = true;
        if (plan.upright) await page.setViewportSize(upright);
        notes.push('offline');
      }
      if (plan.storage !== 'empty') {
        // Before the page's own scripts, once: a reload finds what the game made of it.
        const junk = plan.storage === 'junk' ? Junk(r) : null;
        await page.addInitScript(([k, j]) => {
          if (sessionStorage.getItem('fuzz-filled')) return;
          sessionStorage.setItem('fuzz-filled', '1');
          localStorage.clear();
          if (j !== null) localStorage.setItem(k, j);
          else for (let n = 1 << 20, i = 0; n >= 8; ) {
            try { localStorage.setItem('junk' + i++, 'x'.repeat(n)); } catch (e) { n >>= 1; }
          }
        }, [kKey, junk]);
        notes.push(`storage ${plan.storage}${junk ? ' ' + JSON.stringify(junk.slice(0, 60)) : ''}`);
      }
      await page.goto(host.url + plan.query, load);
      await running();

      for (const step of plan.steps) {
        notes.push(step);
        ++tally.steps;
        const { width, height } = size();
        if (step === 'storm') {
          const fingers = r.int(1, 5), moves = r.int(1, 12);
          const at = () => Array.from({ length: fingers }, (_, i) => ({ x: r.int(0, width - 1), y: r.int(0, height - 1), id: i + 1 }));
          await touch('touchStart', at());
          for (let k = 0; k < moves; ++k) await touch('touchMove', at());
          await touch(r.chance(0.3) ? 'touchCancel' : 'touchEnd', []);
        } else if (step === 'tap') {
          const s = await state();
          // Quitting ends the game on purpose: a session that did would check nothing after it.
          const buttons = ((s.layout && s.layout.buttons) || []).filter((b) => b.name !== 'Button_Quit');
          if (!buttons.length) continue;
          const b = r.pick(buttons);
          const ratio = s.layout.screen[0] / width;
          const p = { x: (b.rect[0] + b.rect[2] / 2) / ratio, y: (s.layout.screen[1] - b.rect[1] - b.rect[3] / 2) / ratio };
          notes.push(`  ${b.name}`);
          // A press and release between two frames is still a whole press to the game.
          await touch('touchStart', [p]);
          await touch('touchEnd', []);
        } else if (step === 'rotate') {
          await page.setViewportSize({ width: height, height: width });
        } else if (step === 'hide') {
          await page.evaluate(() => window.fuzzHide(true));
          await page.waitForTimeout(r.int(50, 600));
          await page.evaluate(() => window.fuzzHide(false));
        } else if (step === 'blur') {
          await page.evaluate(() => window.dispatchEvent(new Event('blur')));
          await page.evaluate(() => window.dispatchEvent(new Event('focus')));
        } else if (step === 'gpu') {
          const lost = await logged('The WebGL context was lost'), back = await logged('The WebGL context is back');
          await page.evaluate(() => {
            window.fuzzGpu = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
            if (window.fuzzGpu) window.fuzzGpu.loseContext();
          });
          await loggedAgain('The WebGL context was lost', lost);
          await page.evaluate(() => window.fuzzGpu.restoreContext());
          await loggedAgain('The WebGL context is back', back);
          ++tally.losses;
        } else if (step === 'reload') {
          await page.reload(load);
          await running();
          ++tally.reloads;
        } else {
          await page.waitForTimeout(r.int(50, 400));
        }
      }

      // Visible and on its side again: frames run, and the last tap reaches the game.
      notes.push('check');
      await page.evaluate(() => window.fuzzHide(false));
      const { width, height } = size();
      if (height > width) await page.setViewportSize({ width: height, height: width });
      await frames(10);
      const presses = (await state()).pointer.presses;
      await touch('touchStart', [{ x: 8, y: Math.floor(size().height / 2) }]);
      await page.waitForFunction((n) => window.featherway.state().pointer.presses > n, presses, { timeout: 30000 })
        .catch(async () => errors.push('the last tap was not seen: ' + JSON.stringify({
          pointer: (await state()).pointer,
          page: await page.evaluate(([x, y]) => ({ under: document.elementFromPoint(x, y)?.id,
            fullscreen: !!document.fullscreenElement, size: [innerWidth, innerHeight] }), [8, Math.floor(size().height / 2)]),
        })));
      await touch('touchEnd', []);
      tally.frames += (await state()).frame;
    } catch (e) {
      errors.push(`stopped: ${String(e && e.message ? e.message : e).split('\n')[0]}`);
    } finally {
      host.offline = false;
      await context.close().catch(() => {});
    }
    ++tally.sessions;
    if (errors.length) {
      ++tally.faults;
      const dir = path.join(o.out, `page-seed${o.seed}-session${index}`);
      fs.mkdirSync(dir, { recursive: true });
      fs.writeFileSync(path.join(dir, 'session.txt'), notes.join('\n') + '\n');
      fs.writeFileSync(path.join(dir, 'errors.txt'), errors.join('\n') + '\n');
      tally.failed.push(`session ${index}: ${errors[0]} (${dir})`);
    }
  };

  const worker = async () => {
    const host = await serveBuild(site);
    try {
      while (next < o.runs && Date.now() < deadline) await session(next++, host);
    } finally {
      await host.close();
    }
  };

  console.log(`fuzz: pages, seed ${o.seed}, up to ${o.runs} sessions or ${o.minutes} minutes, ${o.jobs} at once`);
  const ticker = setInterval(() => console.log(`fuzz: ${tally.sessions} sessions, ${tally.steps} steps, ` +
    `${tally.faults} faults (${((Date.now() - started) / 1000).toFixed(0)} s)`), 60_000);
  await Promise.all(Array.from({ length: o.jobs }, worker));
  clearInterval(ticker);
  await browser.close();
  const seconds = (Date.now() - started) / 1000;
  console.log(`fuzz: ${tally.sessions} page sessions, ${tally.steps} steps, ${tally.frames} frames in ${seconds.toFixed(0)} s`);
  console.log(`  lost GPU contexts ${tally.losses}, reloads ${tally.reloads}, sessions with a fault ${tally.faults}`);
  for (const f of tally.failed) console.log(`  ${f}`);
  return tally.failed.length === 0;
}
