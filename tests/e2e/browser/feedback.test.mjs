// The moments of a run on a phone: a recorded run (the human-like pilot's taps on seed 3, played back by the page at
// its recorded frame time) takes coins, crashes into a pillar and beats the best, and the page shows each: the
// coin's value rising, the dazed bird, the confetti over the end panel. Screenshots go to build/web/screenshots.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveBuild, chromiumArgs, chromiumPath, phone } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const site = resolve(process.env.FW_WEB_DIR || join(root, 'build/web/app'));
const shots = process.env.FW_SCREENSHOTS || join(root, 'build/web/screenshots');
const version = /project\(featherway VERSION ([0-9.]+)/.exec(readFileSync(join(root, 'CMakeLists.txt'), 'utf8'))[1];

let host, browser;

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  mkdirSync(shots, { recursive: true });
  host = await serveBuild(site);
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await host?.close();
});

const effects = (page) => page.evaluate(() => window.featherway.state()?.effects ?? null);

test('a coin shows its value, a crash a dazed bird, a new best its confetti', async () => {
  const context = await browser.newContext({ ...phone, viewport: { width: 640, height: 360 } });  // 1280 × 720 drawn: the recorded screen
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(host.url + '?replay');
  const button = page.locator('#pick-replay');
  await button.waitFor({ timeout: 60000 });
  const run = readFileSync(join(here, 'runs/crash-after-coins.txt'), 'utf8');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), button.click()]);
  await chooser.setFiles({ name: 'run.replay', mimeType: 'text/plain',
                           buffer: Buffer.from(`featherway-replay 1\nversion ${version}\n${run}`) });
  const long = { timeout: 420000, polling: 50 };  // a recorded run plays at its own pace on a busy machine

  await page.waitForFunction(() => window.featherway.state()?.effects?.coin_pops?.length > 0, null, long);
  const coin = (await effects(page)).coin_pops[0];
  await page.screenshot({ path: join(shots, 'coin-value.png') });
  assert.equal(coin.text, '+10');
  assert.ok(coin.sparkles > 0, 'no sparkle');
  // It climbs and fades, and is gone within a second.
  await page.waitForFunction((x) => {
    const p = window.featherway.state().effects.coin_pops.find((c) => c.x === x);
    return !p || p.alpha < 0.6;
  }, coin.x, long);
  const later = (await effects(page)).coin_pops.find((c) => c.x === coin.x);
  if (later) assert.ok(later.y > coin.y + 0.4, `risen only ${later.y - coin.y}`);

  await page.waitForFunction(() => window.featherway.state()?.effects?.dazed?.shown, null, long);
  await page.screenshot({ path: join(shots, 'crash-dazed.png') });
  const dazed = (await effects(page)).dazed;
  assert.ok(dazed.eyes, 'no spiral eyes');
  assert.equal(dazed.stars.length, 3);
  await page.waitForFunction(() => window.featherway.state().effects.dazed.tumbled > 90, null, long);
  await page.screenshot({ path: join(shots, 'crash-tumble.png') });

  await page.waitForFunction(() => window.featherway.state()?.effects?.confetti?.pieces > 20, null, long);
  await page.screenshot({ path: join(shots, 'new-best-confetti.png') });
  const s = await page.evaluate(() => window.featherway.state());
  assert.equal(s.end_panel.new_best, true);
  assert.ok(s.layout.drawn.filter((e) => e.name.startsWith('Confetti_')).length > 20, 'the paper is not drawn');
  assert.deepEqual(errors, []);
  await context.close();
});
