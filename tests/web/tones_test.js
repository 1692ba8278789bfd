// Tones reach Web Audio as square waves with the game's frequencies and
// lengths, once a key has started the audio; ?mute keeps them silent.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {readFileSync} from 'node:fs';
import path from 'node:path';

import {fixturesDir, headlessReport, openGame, recordOscillators, startGame, useBrowserAndServer, waitForPlayAgain, waitForText} from './support.js';

const site = useBrowserAndServer();

test('a lost life sounds 330 Hz for 250 ms through Web Audio', async () => {
  const {page, problems} = await openGame(site, '', {beforeLoad: recordOscillators});
  await startGame(page, '5', 'ArrowRight');
  // Walking the border, the player meets a zombie.
  await waitForText(page, 'Lives # #  ');
  const tones = await page.evaluate(() => window.startedTones);
  assert.equal(tones.length, 1);
  assert.equal(tones[0].type, 'square');
  assert.equal(tones[0].hertz, 330);
  assert.ok(Math.abs(tones[0].seconds - 0.25) < 1e-6, `${tones[0].seconds} s`);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a completed level\'s jingle reaches Web Audio: 55, 110, 220 and 440 Hz, in the game\'s order and lengths', async () => {
  // A recording that completes a level, replayed 64 times as fast: each tone
  // lasts its length divided by 64, to the millisecond.
  const expected = headlessReport(readFileSync(path.join(fixturesDir, 'level.txt'), 'utf8'));
  const hertz = expected.tones.map(([h]) => h);
  assert.deepEqual(hertz.slice(5, 9), [55, 110, 220, 440]);
  const {page, problems} = await openGame(site, '?rate=64', {beforeLoad: recordOscillators});
  await waitForText(page, 'Difficulty level');
  await page.mouse.click(5, 5);
  await page.$('#nuv-recording').then((input) => input.uploadFile(path.join(fixturesDir, 'level.txt')));
  await waitForPlayAgain(page);
  const tones = await page.evaluate(() => window.startedTones);
  assert.deepEqual(tones.map((tone) => tone.hertz), hertz);
  tones.forEach((tone, i) => {
    assert.equal(tone.type, 'square');
    assert.ok(Math.abs(tone.seconds - Math.round(expected.tones[i][1] / 64) / 1000) < 1e-6, `tone ${i}: ${tone.seconds} s`);
  });
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), expected.screen);
  assert.deepEqual(problems, []);
  await page.close();
});
