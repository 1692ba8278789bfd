// The page holds the game as the terminal does: p (or Pause) pauses behind a
// notice, F1 or ? shows the keys, ESC behind either ends the program, and the
// covered cells come back exactly as they were.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {keepShownScreens, kPauseNotice, openGame, pageTime, shows, startGame, useBrowserAndServer, waitForPage, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

async function playingGame() {
  const {page, problems} = await openGame(site);
  await startGame(page, '5', 'ArrowRight');
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 3);
  await keepShownScreens(page);
  return {page, problems};
}

// The screens shown just before the hold's box came and just after it went.
async function aroundHold(page, text) {
  const shown = await page.evaluate(() => window.shownScreens);
  const first = shown.findIndex((s) => shows(s.screen, text));
  const last = shown.findLastIndex((s) => shows(s.screen, text));
  assert.ok(first > 0 && last + 1 < shown.length, `the box "${text}" came and went (${first}, ${last}, ${shown.length})`);
  return {before: shown[first - 1], held: shown[first], after: shown[last + 1]};
}

test('p pauses the game behind its notice, and p again puts back every covered cell', async () => {
  const {page, problems} = await playingGame();
  await page.keyboard.press('p');
  await waitForText(page, kPauseNotice);
  await waitForStatus(page, 'waiting');
  const paused = await page.evaluate(() => window.nuv.screen());
  // At this difficulty the enemies step every 30 ms: nothing may move in a second and a half.
  await pageTime(1500);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), paused);
  assert.equal(await page.evaluate(() => window.nuv.status()), 'waiting');
  // Other keys neither end the pause nor reach the game.
  await page.keyboard.press('ArrowLeft');
  await pageTime(300);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), paused);
  await page.keyboard.press('p');
  await waitForStatus(page, 'running');
  await waitForPage(page, (t) => !window.nuv.screen().some((row) => row.includes(t)), kPauseNotice);
  const {before: under, after: back} = await aroundHold(page, kPauseNotice);
  assert.deepEqual(back, under);
  // Still walking right: the Left typed during the pause was not taken.
  const column = under.screen[0].indexOf('#');
  await waitForPage(page, (c) => window.nuv.screen()[0].indexOf('#') >= c + 3, column);
  assert.deepEqual(problems, []);
  await page.close();
});

test('F1 and ? show the keys, without the Ctrl keys that do nothing in a page, and any key puts the screen back', async () => {
  for (const key of ['?', 'F1']) {
    const {page} = await playingGame();
    await page.keyboard.press(key);
    await waitForText(page, 'this help');
    const help = await page.evaluate(() => window.nuv.screen());
    assert.ok(shows(help, 'pause; p again goes on'), key);
    assert.ok(!shows(help, 'Ctrl-Z') && !shows(help, 'Ctrl-C'), key);
    await pageTime(500);
    assert.deepEqual(await page.evaluate(() => window.nuv.screen()), help, key);
    await page.keyboard.press('Digit1');
    await waitForPage(page, () => !window.nuv.screen().some((row) => row.includes('this help')));
    const {before: under, after: back} = await aroundHold(page, 'this help');
    assert.deepEqual(back, under, key);
    await page.close();
  }
});

test('Pause pauses too, and ESC behind the pause notice or the help ends the program', async () => {
  for (const [key, text] of [['p', kPauseNotice], ['Pause', kPauseNotice], ['?', 'this help']]) {
    const {page} = await playingGame();
    await page.keyboard.press(key);
    await waitForText(page, text);
    await page.keyboard.press('Escape');
    await waitForStatus(page, 'ended');
    assert.deepEqual(await page.evaluate(() => window.nuv.screen()), new Array(25).fill(' '.repeat(80)), key);
    const note = await page.$eval('#nuv-note', (element) => (element.hidden ? '' : element.textContent));
    assert.match(note, /ended.*key/i, key);
    await page.close();
  }
});
