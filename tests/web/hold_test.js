// A page that is hidden, or too small to show the screen legibly, holds the
// game with a notice: a hidden page's timers are slowed and the game would run
// blind. Keys typed behind the notice are dropped.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser, openGame, pageTime, playerAt, serveWebDir, startGame, waitForChange, waitForPage} from './support.js';

let browser;
let server;
before(async () => {
  server = await serveWebDir();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function notice(page) {
  return page.$eval('#nuv-notice', (element) => (element.hidden ? '' : element.textContent));
}

test('a hidden page holds the game and goes on when shown again', async () => {
  const {page, problems} = await openGame(browser, server);
  await startGame(page, '5', 'ArrowRight');
  const other = await browser.newPage();
  await other.bringToFront();
  await waitForPage(page, () => document.visibilityState === 'hidden');
  const hidden = await page.evaluate(() => window.nuv.screen());
  // Even slowed to one timer a second, a running game would have moved by now.
  await pageTime(2500);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), hidden);
  assert.match(await notice(page), /hidden/);
  await other.close();
  await page.bringToFront();
  await waitForChange(page, hidden);
  assert.equal(await notice(page), '');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a window too small to be legible holds the game and drops the keys typed behind its notice', async () => {
  const {page} = await openGame(browser, server);
  await startGame(page, '3', 'ArrowRight');
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 2);
  await page.setViewport({width: 320, height: 180});
  await waitForPage(page, () => !document.getElementById('nuv-notice').hidden);
  assert.match(await notice(page), /too small/);
  const small = await page.evaluate(() => window.nuv.screen());
  const column = (await playerAt(page)).column;
  await page.keyboard.press('ArrowLeft');
  await pageTime(1000);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), small);
  await page.setViewport({width: 1024, height: 640});
  // Still walking right: the Left typed blind was not taken.
  await waitForPage(page, (c) => window.nuv.screen()[0].indexOf('#') + 1 >= c + 3, column);
  assert.equal(await notice(page), '');
  await page.close();
});
