// Real key presses and releases reach the game as console key events: a key
// counts at its release, a held key holds the game, and the keys that steer do
// not scroll the page while the browser's own shortcuts keep working.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {kResumeNotice, openGame, pageTime, playerAt, startGame, useBrowserAndServer, waitForChange, waitForPage, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

test('the cursor keys steer the player along the line', async () => {
  const {page, problems} = await openGame(site);
  await startGame(page, '1', 'ArrowRight');
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 3);
  await page.keyboard.press('ArrowLeft');
  const turnedAt = (await playerAt(page)).column;
  await waitForPage(page, (column) => {
    const now = window.nuv.screen()[0].indexOf('#') + 1;
    return now > 0 && now < column;
  }, turnedAt);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a key held down holds the game until its release', async () => {
  const {page} = await openGame(site);
  await startGame(page, '5', 'ArrowRight');
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 3);
  await page.keyboard.down('ArrowLeft');
  await waitForStatus(page, 'waiting');
  const held = await page.evaluate(() => window.nuv.screen());
  // At this difficulty the enemies step every 30 ms: a second would move them.
  await pageTime(1000);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), held);
  assert.equal(await page.evaluate(() => window.nuv.status()), 'waiting');
  await page.keyboard.up('ArrowLeft');
  await waitForChange(page, held);
  assert.equal(await page.evaluate(() => window.nuv.status()), 'running');
  await page.close();
});

// Which keys keep their browser default while a game holds the keyboard: only
// the browser's own keys and its shortcuts with Ctrl, Alt or the system key.
const kDefaults = [
  {keys: ['ArrowDown'], prevented: true},
  {keys: ['ArrowUp'], prevented: true},
  {keys: ['Space'], prevented: true},
  {keys: ['PageDown'], prevented: true},
  {keys: ['End'], prevented: true},
  {keys: ['Digit3'], prevented: true},
  {keys: ['Tab'], prevented: true},
  {keys: ['F1'], prevented: true},
  {keys: ['F12'], prevented: false},
  {keys: ['Control', 'ArrowDown'], prevented: false},
  {keys: ['Alt', 'ArrowLeft'], prevented: false},
  {keys: ['Control', 'KeyF'], prevented: false},
];

test('the steering keys do not scroll the page and the browser keeps its shortcuts', async () => {
  const {page} = await openGame(site);
  await waitForStatus(page, 'waiting');
  await page.evaluate(() => {
    window.seenKeys = [];
    window.addEventListener('keydown', (event) => window.seenKeys.push([event.code, event.defaultPrevented]));
  });
  for (const {keys, prevented} of kDefaults) {
    await page.evaluate(() => {
      window.seenKeys = [];
    });
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    const seen = await page.evaluate(() => window.seenKeys);
    const last = seen[seen.length - 1];
    assert.deepEqual(last, [keys[keys.length - 1], prevented], keys.join('+'));
  }
  await page.close();
});

test('a key held while the page loses the keyboard counts as released then, and does not hold the game', async () => {
  const {page} = await openGame(site);
  await startGame(page, '3', 'ArrowRight');
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 5);
  await page.keyboard.down('ArrowLeft');
  await waitForStatus(page, 'waiting');
  const column = (await playerAt(page)).column;
  const other = await site.browser.newPage();
  await other.bringToFront();
  await waitForPage(page, () => document.visibilityState === 'hidden');
  await other.close();
  await page.bringToFront();
  // Back on the page, the game waits behind the notice for any key, a key of its own.
  await waitForText(page, kResumeNotice);
  await page.keyboard.press('Digit1');
  // The Left, released as the page went, turns the player; its late release is no second key.
  await waitForPage(page, (c) => {
    const now = window.nuv.screen()[0].indexOf('#') + 1;
    return now > 0 && now < c - 1;
  }, column);
  await page.keyboard.up('ArrowLeft');
  assert.equal(await page.evaluate(() => window.nuv.status()), 'running');
  await page.close();
});
