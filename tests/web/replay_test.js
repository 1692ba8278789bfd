// Recordings play in the page through the same replay input as in a terminal:
// opened by address, with the file picker or by dropping a file, at a high
// pace, they show what nuv-headless shows for them, and end on its final
// screen. A bad recording, or one the page may not fetch, is said on the page.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {fixturesDir, headlessReport, headlessTrace, openGame, pageTime, recordOscillators, screenAndAttrs, useBrowserAndServer, waitForChange, waitForPage, waitForPlayAgain, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

const kCapture = path.join(fixturesDir, 'capture.txt');

// nuv-headless's screens for the recording: as its first life is lost (the run
// cut inside that tone) and at its end.
function expectedScreens(file) {
  const script = readFileSync(file, 'utf8');
  const {ticks, report} = headlessTrace(script);
  const lost = ticks.findIndex((tick) => tick.lives < 3);
  const speed = ticks[lost].speed;
  const atTone = headlessReport(script, ['--max-ms', `${ticks[lost - 1].clock + (speed + 1) * 30}`]);
  assert.deepEqual(atTone.tones, [[330, 250]]);
  return {atTone, report};
}

async function openByPicker(page) {
  const input = await page.$('#nuv-recording');
  await input.uploadFile(kCapture);
}

async function openByDrop(page) {
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'capture.txt', {type: 'text/plain'}));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, readFileSync(kCapture, 'utf8'));
}

const kWays = [
  {name: 'by address', query: '?replay=fixtures/capture.txt&rate=64'},
  {name: 'with the file picker', query: '?rate=64', open: openByPicker},
  {name: 'dropped on the page', query: '?rate=64', open: openByDrop},
];

test('a recording shows nuv-headless\'s game and ends on its final screen, however it is opened', async () => {
  const {atTone, report} = expectedScreens(kCapture);
  assert.equal(report.end, 'waiting');
  assert.ok(report.state.covered > 0, 'the recording captures');
  for (const way of kWays) {
    const {page, problems} = await openGame(site, way.query, {beforeLoad: recordOscillators});
    if (way.open) {
      // The game already runs; the recording takes over from it. The click
      // lets the page sound, as browsers allow only after a key or a click.
      await waitForText(page, 'Difficulty level');
      await page.mouse.click(5, 5);
      await way.open(page);
    }
    await waitForPlayAgain(page);
    if (way.open) {
      const shownAtTone = await page.evaluate(() => window.screenAtFirstTone);
      assert.deepEqual(shownAtTone.screen, atTone.screen, way.name);
      assert.deepEqual(shownAtTone.attrs, atTone.attrs, way.name);
    }
    const shown = await screenAndAttrs(page);
    assert.deepEqual(shown.screen, report.screen, way.name);
    assert.deepEqual(shown.attrs, report.attrs, way.name);
    assert.deepEqual(problems, [], way.name);
    await page.close();
  }
});

test('after a recording\'s last screen, one key ends the replay and starts a game', async () => {
  const {page} = await openGame(site, '?replay=fixtures/capture.txt&rate=64');
  await waitForPlayAgain(page);
  // The title, as in a terminal, says that the replay is over and a key ends it.
  await waitForPage(page, (t) => document.title === t, 'NUV 1.1 - replay over - press a key to end');
  await page.keyboard.press('x');
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), headlessReport('').screen);
  await page.close();
});

test('SPACE pauses and resumes a replay, and ESC ends it and starts a game', async () => {
  const {page} = await openGame(site, '?replay=fixtures/capture.txt');
  await waitForText(page, 'Lives');
  await page.keyboard.press('Space');
  // The replay takes the viewer's keys between slices of 20 ms; let the pause begin.
  await pageTime(200);
  const paused = await page.evaluate(() => window.nuv.screen());
  // At the game's own pace a zombie steps every 30 ms.
  await pageTime(1000);
  assert.deepEqual(await page.evaluate(() => window.nuv.screen()), paused);
  await page.keyboard.press('Space');
  await waitForChange(page, paused);
  await page.keyboard.press('Escape');
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  await page.close();
});

const kBadRecordings = [
  {name: 'a bad line', query: '?replay=fixtures/bad_line.txt', said: /^fixtures\/bad_line\.txt: line 5: .*; not played\.$/},
  {name: 'a seed out of range', query: '?replay=fixtures/bad_seed.txt', said: /^fixtures\/bad_seed\.txt: line 2: .*; not played\.$/},
  {name: 'a missing file', query: '?replay=fixtures/none.txt', said: /^\?replay=fixtures\/none\.txt: cannot be fetched \(404/},
  {name: 'another site', query: '?replay=http://example.invalid/game.txt', said: /only a recording of this site/},
];

test('a bad recording, or one of another site, is said on the page and the game starts as usual', async () => {
  const intro = headlessReport('').screen;
  for (const {name, query, said} of kBadRecordings) {
    const {page, problems} = await openGame(site, query);
    await waitForText(page, 'Difficulty level');
    await waitForStatus(page, 'waiting');
    const lines = await page.$$eval('#nuv-messages p', (elements) => elements.map((element) => element.textContent));
    assert.equal(lines.length, 1, name);
    assert.match(lines[0], said, name);
    assert.deepEqual(await page.evaluate(() => window.nuv.screen()), intro, name);
    // The browser itself reports the failed fetch of a missing file.
    assert.deepEqual(problems.filter((problem) => !problem.includes('404')), [], name);
    await page.close();
  }
});
