// The page's score table: a game played to its final score is kept in the
// page's IndexedDB with the recording of its session, the table is still there
// after a reload, its row plays that recording back to the same end, and a tie
// ranks behind the older game, as the native table ranks it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {headlessReport, openGame, screenAndAttrs, useBrowserAndServer, waitForPage, waitForPlayAgain, waitForStatus} from './support.js';

const site = useBrowserAndServer();

// Wide enough that the table has room beside the screen.
const kWide = {viewport: {width: 1600, height: 800}};

const rows = (page) => page.$$eval('#nuv-best li', (items) => items.map((item) => item.textContent));

// The entries the page keeps for a difficulty, read from its IndexedDB.
const storedEntries = (page, difficulty) => page.evaluate((d) => new Promise((resolve, reject) => {
  const opened = indexedDB.open('nuv-scores');
  opened.onerror = () => reject(opened.error);
  opened.onsuccess = () => {
    const read = opened.result.transaction('tables').objectStore('tables').get(d);
    read.onsuccess = () => resolve(read.result || []);
  };
}), difficulty);

test('a finished game joins the table with its recording, stays after a reload, and its row replays it', async () => {
  const {page, problems} = await openGame(site, '?speed=5&seed=42&rate=64', kWide);
  await waitForStatus(page, 'waiting');
  const before = await screenAndAttrs(page);
  // Keys typed into the name field are not the game's.
  await page.click('#nuv-name');
  await page.keyboard.type('Ada  Q');
  await page.keyboard.press('Enter');
  assert.deepEqual(await screenAndAttrs(page), before);

  // The player walks into the border's corner and the zombies take its lives.
  await page.keyboard.press('ArrowRight');
  await waitForPlayAgain(page);
  const end = await screenAndAttrs(page);
  const score = Number(end.screen.join('\n').match(/Final score: (\d+)/)[1]);
  await waitForPage(page, () => document.getElementById('nuv-rank').textContent === 'Your game: rank 1.');

  await page.reload({waitUntil: 'load'});
  await waitForPage(page, () => document.querySelectorAll('#nuv-best li').length === 1);
  assert.equal(await page.$eval('#nuv-best-head', (element) => element.textContent), 'Best at difficulty 5');
  assert.equal(await page.$eval('#nuv-name', (element) => element.value), 'Ada  Q');
  const [entry] = await storedEntries(page, 5);
  assert.deepEqual({...entry, date: undefined, recording: undefined},
                   {score, level: 1, covered: '0.00', date: undefined, name: 'Ada  Q', version: 'nuv 1.1', game: 1,
                    recording: undefined});
  assert.match(entry.date, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  assert.match((await rows(page))[0], new RegExp(`^\\S+ ${score}  L1  0\\.00%  Ada  Q  ${entry.date.slice(0, 10)}$`));
  // The recording proves the score with the game's own code, natively too.
  assert.match(entry.recording, /^# nuv recording 1\n# seed 42\n# speed 5\n/);
  assert.match(entry.recording, new RegExp(`\\n# check final game 1 difficulty 5 level 1 score ${score} covered 0 `));
  assert.deepEqual(headlessReport(entry.recording).screen, end.screen);

  // Its row plays it in the page, to the game's last screen; a replay enters no score.
  await page.click('#nuv-best li button');
  await waitForPlayAgain(page);
  assert.deepEqual(await screenAndAttrs(page), end);
  assert.equal((await storedEntries(page, 5)).length, 1);

  // The same game again ties, and ranks as the native table ranks a tie: behind the older game.
  await page.reload({waitUntil: 'load'});
  await waitForStatus(page, 'waiting');
  await page.click('#nuv-name', {clickCount: 3});
  await page.keyboard.type('Bo');
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowRight');
  await waitForPlayAgain(page);
  await waitForPage(page, () => document.getElementById('nuv-rank').textContent === 'Your game: rank 2.');
  assert.deepEqual((await storedEntries(page, 5)).map(({score: s, name}) => [s, name]), [[score, 'Ada  Q'], [score, 'Bo']]);
  assert.deepEqual(problems, []);
  await page.close();
});
