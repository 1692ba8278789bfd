// Tones reach Web Audio as square waves with the game's frequencies and
// lengths, once a key has started the audio; ?mute keeps them silent.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser, openGame, recordOscillators, serveWebDir, startGame, waitForText} from './support.js';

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

test('a lost life sounds 330 Hz for 250 ms through Web Audio', async () => {
  const {page, problems} = await openGame(browser, server, '', {beforeLoad: recordOscillators});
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
