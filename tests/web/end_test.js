// The end of the program is said on the page, and the next key starts a new run
// from the intro without being taken by it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {headlessReport, openGame, useBrowserAndServer, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

test('ESC ends the program with a line that says so, and the next key starts a new run', async () => {
  const {page, problems} = await openGame(site);
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('Escape');
  await waitForStatus(page, 'ended');
  const note = await page.$eval('#nuv-note', (element) => (element.hidden ? '' : element.textContent));
  assert.match(note, /ended.*key/i);
  const blank = ' '.repeat(80);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), new Array(25).fill(blank));
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), headlessReport('100 Esc\n').screen);

  await page.keyboard.press('5');
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  // The key that started the run did not answer the prompt.
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), headlessReport('').screen);
  assert.equal(await page.$eval('#nuv-note', (element) => element.hidden), true);
  assert.deepEqual(problems, []);
  await page.close();
});
