// The page's name field refuses, in the score server's words, the names the
// game can tell the shared table would refuse: the words come from the game's
// own WebAssembly, and a name that only the server's full rule refuses is left
// to it. A game played under a refused name is kept under the default name.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openGame, useBrowserAndServer, waitForPage, waitForPlayAgain, waitForStatus} from './support.js';

const site = useBrowserAndServer();

test('the name field says why the shared table would refuse a name, and a refused name is not kept', async () => {
  const {page, problems} = await openGame(site, '?speed=5&seed=42&rate=64');
  await waitForStatus(page, 'waiting');
  const typeName = async (name) => {
    await page.$eval('#nuv-name', (element) => (element.value = ''));
    await page.click('#nuv-name');
    await page.keyboard.type(name);
  };
  const shown = (words) => waitForPage(page, (w) => document.getElementById('nuv-name-refused').textContent === w, words);
  const control = 'Not for the shared table: the name holds a control or format character.';
  const cases = [
    ['x'.repeat(25), 'Not for the shared table: the name is longer than 24 characters.'],
    ['   ', 'Not for the shared table: the name is only blanks.'],
    ['a\u202eb', control],  // a right-to-left override
    ['a\u200bb', control],  // a zero-width space
    ['\u3164', 'Not for the shared table: the name holds a filler character.'],
    ['a\ue000', 'Not for the shared table: the name holds a private-use character.'],
    ['Ada \u00e9', ''],
    ['x'.repeat(24), ''],
    ['a\u00adb', ''],  // a soft hyphen: only the server's full rule refuses it
    ['\u0430lice', ''],  // a Cyrillic a among Latin letters: likewise
  ];
  for (const [name, words] of cases) {
    await typeName(name);
    await shown(words);
    assert.equal(await page.$eval('#nuv-name', (element) => element.value), name);
  }

  await typeName('x'.repeat(25));
  await shown('Not for the shared table: the name is longer than 24 characters.');
  await page.keyboard.press('Enter');
  // The player walks into the border's corner and the zombies take its lives.
  await page.keyboard.press('ArrowRight');
  await waitForPlayAgain(page);
  await waitForPage(page, () => document.getElementById('nuv-rank').textContent === 'Your game: rank 1.');
  assert.match(await page.$eval('#nuv-best li', (element) => element.textContent), /  player  /);
  assert.deepEqual(problems, []);
  await page.close();
});
