// The page loads cleanly and draws what the in-memory console holds, cell for
// cell: the intro screen and the fresh field equal nuv-headless's.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {headlessReport, openGame, screenAndAttrs, useBrowserAndServer, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

test('the intro screen equals nuv-headless\'s, glyphs and attributes, with no error on the console', async () => {
  const {page, problems} = await openGame(site);
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  const shown = await screenAndAttrs(page);
  const expected = headlessReport('');
  assert.deepEqual(shown.screen, expected.screen);
  assert.deepEqual(shown.attrs, expected.attrs);
  // A document title collapses runs of blanks, as browsers show titles.
  assert.equal(await page.title(), expected.title.trim().replace(/\s+/g, ' '));
  assert.deepEqual(problems, []);
  await page.close();
});

test('the cells drawn into the page are the ones the hook reports', async () => {
  const {page} = await openGame(site);
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  const drawn = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('#nuv-screen .nuv-row')];
    return {
      screen: rows.map((row) => [...row.children].map((cell) => cell.textContent).join('')),
      classes: rows.map((row) => [...row.children].map((cell) => cell.className)),
    };
  });
  const {screen, attrs} = await screenAndAttrs(page);
  assert.deepEqual(drawn.screen, screen);
  const attrClasses = attrs.map((row) => row.match(/../g).map((hex) => {
    const value = parseInt(hex, 16);
    return `f${value & 15} b${value >> 4}`;
  }));
  assert.deepEqual(drawn.classes, attrClasses);
  // The cursor stands where the prompt left it.
  const cursor = await page.$eval('#nuv-cursor', (element) => !element.hidden);
  assert.equal(cursor, true);
  await page.close();
});

test('"3" shows the fresh field of nuv-headless', async () => {
  const {page, problems} = await openGame(site);
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('3');
  await waitForText(page, 'Speed 3');
  await waitForStatus(page, 'waiting');
  const shown = await screenAndAttrs(page);
  const expected = headlessReport('100 3\n');
  assert.deepEqual(shown.screen, expected.screen);
  assert.deepEqual(shown.attrs, expected.attrs);
  const cursorHidden = await page.$eval('#nuv-cursor', (element) => element.hidden);
  assert.equal(cursorHidden, true);
  assert.deepEqual(problems, []);
  await page.close();
});
