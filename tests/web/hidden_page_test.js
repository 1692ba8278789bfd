// A page that is hidden, or too small to show the screen legibly, holds the
// game with a notice: a hidden page's timers are slowed and the game would run
// blind. Keys typed behind the notice are dropped, but ESC ends the program
// there as in play. Once the page can show the game again, it waits behind the
// notice that any key goes on, and the game does not get that key, so that the
// player is back at the keys before anything moves.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {kResumeNotice, openGame, pageTime, playerAt, startGame, useBrowserAndServer, waitForPage, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

async function notice(page) {
  return page.$eval('#nuv-notice', (element) => (element.hidden ? '' : element.textContent));
}

// The game, back on view, waits behind the notice for any key; the Left that lets it
// go is not taken: the player, walking right from `column`, walks on.
async function waitsThenWalksOn(page, column) {
  await waitForText(page, kResumeNotice);
  await waitForStatus(page, 'waiting');
  assert.equal(await notice(page), '');
  const waiting = await page.evaluate(() => window.nuv.screen());
  await pageTime(1000);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), waiting);
  await page.keyboard.press('ArrowLeft');
  await waitForPage(page, (t) => !window.nuv.screen().some((row) => row.includes(t)), kResumeNotice);
  await waitForPage(page, (c) => window.nuv.screen()[0].indexOf('#') + 1 >= c + 3, column);
}

test('a hidden page holds the game, and shown again waits behind the notice for any key', async () => {
  const {page, problems} = await openGame(site);
  await startGame(page, '5', 'ArrowRight');
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 2);
  const other = await site.browser.newPage();
  await other.bringToFront();
  await waitForPage(page, () => document.visibilityState === 'hidden');
  const hidden = await page.evaluate(() => window.nuv.screen());
  // Even slowed to one timer a second, a running game would have moved by now.
  await pageTime(2500);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), hidden);
  assert.match(await notice(page), /hidden/);
  await other.close();
  await page.bringToFront();
  await waitsThenWalksOn(page, (await playerAt(page)).column);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a window too small to be legible holds the game and drops the keys typed behind its notice', async () => {
  const {page} = await openGame(site);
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
  // Still walking right: neither the Left typed blind nor the one that ends the wait was taken.
  await waitsThenWalksOn(page, column);
  await page.close();
});

test('ESC behind the too-small notice ends the program, as it does in play', async () => {
  const {page} = await openGame(site);
  await startGame(page, '3', 'ArrowRight');
  await page.setViewport({width: 320, height: 180});
  await waitForPage(page, () => !document.getElementById('nuv-notice').hidden);
  await page.keyboard.press('Escape');
  await waitForStatus(page, 'ended');
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), new Array(25).fill(' '.repeat(80)));
  await page.setViewport({width: 1024, height: 640});
  await waitForPage(page, () => document.getElementById('nuv-notice').hidden);
  const note = await page.$eval('#nuv-note', (element) => (element.hidden ? '' : element.textContent));
  assert.match(note, /ended.*key/i);
  await page.keyboard.press('5');
  await waitForText(page, 'Difficulty level');
  await page.close();
});
