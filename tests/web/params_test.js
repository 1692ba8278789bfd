// The page's address takes the command line's options: ?speed starts the first
// game at once, ?seed plays the game nuv-headless --seed plays, ?mute keeps the
// tones silent; a parameter the page cannot take is said, and the game plays on.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {headlessReport, headlessTrace, openGame, recordOscillators, useBrowserAndServer, waitForPage, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

async function messages(page) {
  return page.$$eval('#nuv-messages p', (lines) => lines.map((line) => line.textContent));
}

const kBadQueries = [
  {query: '?speed=9', said: [/^\?speed=9: .*ignored\.$/]},
  {query: '?seed=-1&mute=yes', said: [/^\?seed=-1: /, /^\?mute=yes: /]},
  {query: '?fast=%00%0a', said: [/^\?fast is not a setting of this page; ignored\.$/]},
  {query: '?speed', said: [/^\?speed: /]},
];

test('a bad parameter is said on the page and the game starts as without it', async () => {
  const intro = headlessReport('').screen;
  for (const {query, said} of kBadQueries) {
    const {page, problems} = await openGame(site, query);
    await waitForText(page, 'Difficulty level');
    await waitForStatus(page, 'waiting');
    const lines = await messages(page);
    assert.equal(lines.length, said.length, query);
    said.forEach((pattern, i) => assert.match(lines[i], pattern, query));
    assert.deepEqual(await page.evaluate(() => window.nuv.screen()), intro, query);
    assert.deepEqual(problems, [], query);
    await page.close();
  }
});

test('?speed and ?seed play nuv-headless --seed\'s game: the same screen when the first life is lost', async () => {
  const seed = 42;
  // With SPACE as the only key the player stands still, so the game owes
  // nothing to the moment keys arrive: the zombies and the seeded snake alone
  // decide what the screen shows when a zombie reaches the player.
  const script = '100 5\n200 Space\n';
  const {ticks} = headlessTrace(script, ['--seed', `${seed}`, '--max-ms', '600000']);
  const lost = ticks.findIndex((tick) => tick.lives < 3);
  assert.ok(lost > 0, 'a zombie reaches the player');
  // The tone starts after the tick's pause of 30 ms; a limit there ends the run inside it.
  const toneAt = ticks[lost - 1].clock + 30;
  const expected = headlessReport(script, ['--seed', `${seed}`, '--max-ms', `${toneAt}`]);
  assert.deepEqual(expected.tones, [[330, 250]]);

  const {page, problems} = await openGame(site, `?speed=5&seed=${seed}`, {beforeLoad: recordOscillators});
  await waitForText(page, 'Speed 5');
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('Space');
  await waitForPage(page, () => window.screenAtFirstTone !== null);
  const shown = await page.evaluate(() => window.screenAtFirstTone);
  assert.deepEqual(shown.screen, expected.screen);
  assert.deepEqual(shown.attrs, expected.attrs);
  assert.deepEqual(await messages(page), []);
  assert.deepEqual(problems, []);
  await page.close();
});

test('?mute loses a life in silence', async () => {
  const {page} = await openGame(site, '?speed=5&mute', {beforeLoad: recordOscillators});
  await waitForText(page, 'Speed 5');
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('Space');
  await waitForText(page, 'Lives # #  ');
  assert.deepEqual(await page.evaluate(() => window.startedTones), []);
  await page.close();
});
