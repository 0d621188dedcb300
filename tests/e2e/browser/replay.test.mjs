// The browser build plays back a replay the player picks: ?replay asks for the file, the game starts from its
// header and plays its input; a replay from another version is refused on the page with the line that is wrong.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveBuild, chromiumArgs, chromiumPath } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const site = resolve(process.env.FW_WEB_DIR || join(root, 'build/web/app'));
const version = /project\(featherway VERSION ([0-9.]+)/.exec(readFileSync(join(root, 'CMakeLists.txt'), 'utf8'))[1];

let host, browser, baseUrl;

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  host = await serveBuild(site);
  baseUrl = host.url;
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await host?.close();
});

// Opens ?replay, picks a file with this text, and returns the page.
async function playBack(text) {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(baseUrl + '?replay');
  const button = page.locator('#pick-replay');
  await button.waitFor({ timeout: 60000 });
  assert.match(await page.textContent('#status'), /请选择要回放的录像/);  // the page's language: Chinese by default
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), button.click()]);
  await chooser.setFiles({ name: 'run.replay', mimeType: 'text/plain', buffer: Buffer.from(text) });
  return page;
}

test('a picked replay starts from its header and plays its input', async () => {
  const page = await playBack(
    `featherway-replay 1\nversion ${version}\nseed 5\nloadout wooden straw-hat crossbow\nscene MainMenu\n` +
      'screen 1280 720\n30 click Button_Start\n2000 end\n');
  await page.waitForFunction(() => window.featherway.state()?.scene === 'Test_Game', null, { timeout: 60000 });
  await page.waitForFunction(() => window.featherway.state()?.loadout?.shown, null, { timeout: 30000 });
  const state = await page.evaluate(() => window.featherway.state());
  // The loadout panel opens on the replay's loadout.
  assert.equal(state.loadout.skin, '木身');
  assert.equal(state.loadout.hat, '草帽');
  assert.equal(state.loadout.launcher, 1);
  await page.context().close();
});

test('a replay from another version is refused with the line that is wrong', async () => {
  const page = await playBack('featherway-replay 1\nversion 0.0.1\nseed 5\nloadout feathered gadget-hat slingshot\n');
  await page.waitForFunction(() => /recorded by featherway 0\.0\.1/.test(document.getElementById('status').textContent),
    null, { timeout: 60000 });
  assert.match(await page.textContent('#status'), /run\.replay line 2: recorded by featherway 0\.0\.1/);
  await page.context().close();
});
