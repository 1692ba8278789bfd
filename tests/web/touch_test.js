// A phone plays by touch alone: the controls are buttons named by their keys,
// beside the field held sideways, and a finger on one is its key's tap however
// long it rests; a tap on the field answers a screen that waits for any key,
// and Esc asks again in a game. Held upright the page says to turn the phone. The keyboard
// stays the game's (Tab and ENTER never reach the recording picker), a replay
// says its pace and its pause beside the screen, and a screen reader hears the
// prompt and the status line.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {kPauseNotice, kPauseTouchNotice, kResumeTouchNotice, openGame, shows, useBrowserAndServer, waitForPage, waitForPlayAgain, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

const phone = (size) => ({viewport: {...size, hasTouch: true, isMobile: true}});

// The box of the button whose accessible name is `name`.
async function buttonBox(page, name) {
  const button = await page.waitForSelector(`.nuv-pad button[aria-label="${name}"]`, {visible: true});
  return button.boundingBox();
}

// A finger down on a button (real touch events), and up again unless `keep`.
async function touch(page, name, {keep = false} = {}) {
  const box = await buttonBox(page, name);
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  if (!keep) await page.touchscreen.touchEnd();
}

const covered = () => Number(/Covered\s+([0-9.]+)/.exec(window.nuv.screen()[24])?.[1] || 0);

// The phones (at two or three device pixels per CSS pixel) and the tablet that play,
// each with its own field and controls.
// each with its own field and controls; on the smallest the keys may be 40
// pixels square, to leave the field its 5 pixels a cell.
const kPlaying = [
  {width: 844, height: 390, deviceScaleFactor: 3},
  {width: 740, height: 360, deviceScaleFactor: 3},
  {width: 667, height: 375, deviceScaleFactor: 3},
  {width: 568, height: 320, deviceScaleFactor: 2, keyPx: 40},
  {width: 820, height: 1180, deviceScaleFactor: 2},
];
const sizeName = (size) => `${size.width}x${size.height}`;

// A tap on the middle of the field.
async function tapField(page) {
  const box = await page.$eval('#nuv-stage', (element) => element.getBoundingClientRect().toJSON());
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The player and the zombies on the screen, as the page's hook shows it.
const positions = () => {
  const cells = window.nuv.screen().slice(0, 24).join('\n');
  const all = (glyph) => [...cells.matchAll(new RegExp(`\\${glyph}`, 'g'))].map((match) => match.index);
  return {player: all('#'), zombies: all('*')};
};
const asked = () => !document.getElementById('nuv-ask').hidden;

test('on every phone held sideways and on a tablet, a whole game is played by touch alone', async () => {
  for (const size of kPlaying) {
    const label = sizeName(size);
    const {page, problems} = await openGame(site, '?seed=42', phone(size));
    await waitForText(page, 'Difficulty level');
    await buttonBox(page, '5');
    const field = await page.$eval('#nuv-stage', (element) => element.getBoundingClientRect().toJSON());
    assert.ok(field.width / 80 >= 5, `${label}: a cell is ${field.width / 80} pixels wide`);
    const boxes = {};
    for (const name of ['Up', 'Down', 'Left', 'Right', 'Space', 'Pause', 'Help', 'Escape', '1', '5']) {
      const box = boxes[name] = await buttonBox(page, name);
      assert.ok(box.width >= (size.keyPx || 44) && box.height >= (size.keyPx || 44), `${label}: ${name} is large enough`);
      assert.ok(box.x + box.width <= field.x || box.x >= field.x + field.width || box.y >= field.y + field.height,
                `${label}: ${name} is beside or below the field`);
    }
    // No slip from a neighbour lands on Esc: every other button stands 8 pixels off.
    const esc = boxes.Escape;
    for (const [name, box] of Object.entries(boxes).filter(([name]) => name !== 'Escape')) {
      const apart = Math.max(box.x - (esc.x + esc.width), esc.x - (box.x + box.width), box.y - (esc.y + esc.height),
                             esc.y - (box.y + box.height));
      assert.ok(apart >= 8, `${label}: ${name} is ${apart} pixels from Esc`);
    }

    await touch(page, '1');
    await waitForText(page, 'Speed 1');
    // The field stays where it was when the difficulty buttons go.
    await waitForPage(page, () => !document.querySelector('.nuv-prompt'));
    assert.deepEqual(await page.$eval('#nuv-stage', (element) => element.getBoundingClientRect().toJSON()), field, label);
    await waitForStatus(page, 'waiting');

    // A thumb resting on a button is its tap: the player walks and the zombies
    // go on while the finger stays down.
    const before = await page.evaluate(positions);
    await touch(page, 'Right', {keep: true});
    await waitForPage(page, ({f, was}) => {
      const now = new Function(`return (${f})()`)();
      return now.player[0] >= was.player[0] + 4 && now.zombies.join() !== was.zombies.join();
    }, {f: positions.toString(), was: before});
    await page.touchscreen.touchEnd();

    // Esc's first tap pauses and asks; a tap on the field goes on.
    await touch(page, 'Escape');
    await waitForText(page, kPauseTouchNotice);
    await waitForPage(page, asked);
    assert.equal(await page.$eval('#nuv-ask', (element) => element.textContent), 'Tap Esc again to end', label);
    await tapField(page);
    await waitForPage(page, (t) => !window.nuv.screen().some((row) => row.includes(t)), kPauseTouchNotice);
    assert.equal(await page.evaluate(asked), false, label);
    await waitForStatus(page, 'running');
    // The help goes by a tap on the field too.
    await touch(page, 'Help');
    await waitForText(page, 'this help');
    await tapField(page);
    await waitForPage(page, (t) => !window.nuv.screen().some((row) => row.includes(t)), 'this help');
    // Esc twice ends the program, and a tap on the field starts it again.
    await touch(page, 'Escape');
    await waitForPage(page, asked);
    await touch(page, 'Escape');
    await waitForStatus(page, 'ended');
    await tapField(page);
    await waitForText(page, 'Difficulty level');
    assert.deepEqual(problems, [], label);
    await page.close();
  }
});

test('on touch the pause box and the help name the buttons, with a keyboard the keys', async () => {
  const {page} = await openGame(site, '?seed=42&speed=1', phone(kPlaying[0]));
  await waitForStatus(page, 'waiting');
  await touch(page, 'Right');
  await waitForStatus(page, 'running');
  const said = () => document.getElementById('nuv-say').textContent;
  const gone = (t) => !window.nuv.screen().some((row) => row.includes(t));
  await touch(page, 'Pause');
  await waitForText(page, kPauseTouchNotice);
  await waitForPage(page, (t) => document.getElementById('nuv-say').textContent.includes(t), kPauseTouchNotice);
  await touch(page, 'Pause');
  await waitForPage(page, gone, kPauseTouchNotice);
  await page.keyboard.press('p');
  await waitForText(page, kPauseNotice);
  await page.keyboard.press('p');
  await waitForPage(page, gone, kPauseNotice);

  await touch(page, 'Help');
  await waitForPage(page, (f) => new Function(`return (${f})()`)().startsWith('Buttons.'), said.toString());
  assert.equal(await page.evaluate(said),
               'Buttons. Arrows, or a swipe steer along the lines. Space or Enter step off the line into the interior. ' +
               'Esc quit; in a game, tap it twice. Pause pause; Pause again goes on. Help this help. ' +
               'Goal: close trails to claim 75% of the field; don\'t get caught. Tap the screen to go back to the game.');
  assert.ok(!shows(await page.evaluate(() => window.nuv.screen()), 'Press any key'));
  await tapField(page);
  await waitForPage(page, gone, 'this help');
  await page.keyboard.press('F1');
  await waitForPage(page, (f) => new Function(`return (${f})()`)().startsWith('Keys.'), said.toString());
  assert.ok(shows(await page.evaluate(() => window.nuv.screen()), 'Press any key to go back to the game.'));
  await page.close();
});

test('a game gone on by the keyboard after Esc\'s question takes the next tap as its own', async () => {
  const {page} = await openGame(site, '?seed=42&speed=1', phone(kPlaying[0]));
  await waitForStatus(page, 'waiting');
  await touch(page, 'Right');
  await waitForStatus(page, 'running');
  await touch(page, 'Escape');
  await waitForText(page, kPauseTouchNotice);
  await page.keyboard.press('p');
  await waitForPage(page, (t) => !window.nuv.screen().some((row) => row.includes(t)), kPauseTouchNotice);
  const before = await page.evaluate(positions);
  await touch(page, 'Down');
  await waitForPage(page, (was) => window.nuv.screen().findIndex((row) => row.includes('#')) > was, Math.floor(before.player[0] / 81));
  assert.ok(!shows(await page.evaluate(() => window.nuv.screen()), kPauseTouchNotice));
  assert.equal(await page.evaluate(asked), false);
  await page.close();
});

test('at the play-again prompt a tap on the field does nothing, and its buttons answer it', async () => {
  const {page} = await openGame(site, '?seed=42&speed=5', phone(kPlaying[0]));
  await waitForStatus(page, 'waiting');
  await touch(page, 'Down');
  // Left standing on the line, the player meets the zombies until the game ends.
  await waitForPlayAgain(page);
  await tapField(page);
  await buttonBox(page, 'Y');
  assert.equal(await page.evaluate(() => window.nuv.status()), 'waiting');
  assert.ok(shows(await page.evaluate(() => window.nuv.screen()), 'Play again?'));
  await touch(page, 'Y');
  await waitForText(page, 'Difficulty level');
  await page.close();
});

// The page's own controls below and beside the screen that show, with their sizes.
const controlSizes = () => [...document.querySelectorAll(':is(#nuv-open, #nuv-scores) :is(button, input, select, a)')]
    .filter((element) => element.offsetParent !== null)
    .map((element) => ({name: element.id || element.textContent, ...element.getBoundingClientRect().toJSON()}));
const lineText = (id) => document.getElementById(id).hidden ? '' : document.getElementById(id).textContent;

test('on touch the controls below the screen take a fingertip, a replay has buttons, and the lines name taps', async () => {
  for (const size of kPlaying) {
    const label = sizeName(size);
    const {page, problems} = await openGame(site, '?replay=fixtures/capture.txt&rate=8', phone(size));
    await waitForPage(page, (id) => document.getElementById(id).textContent === 'Replay at 8\u00d7 pace.', 'nuv-replay');
    const controls = await page.evaluate(controlSizes);
    assert.deepEqual(controls.map((control) => control.name), ['nuv-open-button', 'nuv-name', 'nuv-show'], label);
    for (const {name, width, height} of controls) assert.ok(width >= 44 && height >= 44, `${label}: ${name} is ${width}x${height}`);
    assert.match(await page.$eval('#nuv-how', (element) => element.textContent), /buttons pause it, change its pace/);
    // The pace's buttons and Space, by touch.
    const minus = await buttonBox(page, '-');
    assert.ok(minus.width >= (size.keyPx || 44) && minus.height >= (size.keyPx || 44), label);
    await touch(page, '+');
    await waitForPage(page, (id) => document.getElementById(id).textContent === 'Replay at 16\u00d7 pace.', 'nuv-replay');
    await touch(page, 'Space');
    await waitForPage(page, (id) => document.getElementById(id).textContent === 'Replay at 16\u00d7 pace: paused.', 'nuv-replay');
    await touch(page, 'Space');
    for (let i = 0; i < 2; ++i) await touch(page, '+');
    await waitForPlayAgain(page);
    await waitForPage(page, (f) => new Function(`return (${f})()`)() === 'Replay at its end: tap the screen to go on.',
                      `() => (${lineText})('nuv-replay')`);
    // One tap on the field reaches the intro; Esc there ends the program at once.
    await tapField(page);
    await waitForText(page, 'Difficulty level');
    await buttonBox(page, '5');
    await touch(page, 'Escape');
    await waitForStatus(page, 'ended');
    assert.equal(await page.evaluate(lineText, 'nuv-note'), 'NUV has ended. Tap the screen to play again.', label);
    assert.deepEqual(problems, [], label);
    await page.close();
  }
});

test('held upright a phone is asked to turn; turned at a prompt the next tap answers it, in a game a box waits', async () => {
  const upright = phone({width: 390, height: 844, deviceScaleFactor: 3});
  const sideways = phone(kPlaying[0]);
  const notice = () => !document.getElementById('nuv-notice').hidden && document.getElementById('nuv-notice').textContent;
  // Where nothing fits sideways either, the page says what helps on a phone.
  const tiny = await openGame(site, '', phone({width: 480, height: 300, deviceScaleFactor: 2}));
  await waitForText(tiny.page, 'Difficulty level');
  await waitForPage(tiny.page, (f) => /too small .*: play on a larger one\.$/.test(new Function(`return (${f})()`)()), notice.toString());
  await tiny.page.close();

  const {page} = await openGame(site, '', upright);
  await waitForText(page, 'Difficulty level');
  await waitForPage(page, (f) => /Turn the phone sideways/.test(new Function(`return (${f})()`)()), notice.toString());
  await page.setViewport(sideways.viewport);
  await waitForPage(page, () => document.getElementById('nuv-notice').hidden);
  // At the prompt no box comes: the first tap chooses.
  await touch(page, '3');
  await waitForText(page, 'Speed 3');
  assert.ok(!shows(await page.evaluate(() => window.nuv.screen()), kResumeTouchNotice));
  await touch(page, 'Right');
  await waitForStatus(page, 'running');
  // In a game the box waits for a tap, and a screen reader hears it.
  await page.setViewport(upright.viewport);
  await waitForPage(page, (f) => /Turn the phone/.test(new Function(`return (${f})()`)()), notice.toString());
  await page.setViewport(sideways.viewport);
  await waitForText(page, kResumeTouchNotice);
  await waitForPage(page, (t) => document.getElementById('nuv-say').textContent.includes(t), kResumeTouchNotice);
  await tapField(page);
  await waitForPage(page, (t) => !window.nuv.screen().some((row) => row.includes(t)), kResumeTouchNotice);
  await waitForStatus(page, 'running');
  await page.close();
});

test('held upright where a cell can be 7 pixels wide, the page plays with the controls below the field', async () => {
  const {page} = await openGame(site, '', phone({width: 800, height: 1280}));
  await waitForText(page, 'Difficulty level');
  // The prompt's keys join the controls, which makes room for them.
  await buttonBox(page, '5');
  const field = await page.$eval('#nuv-stage', (element) => element.getBoundingClientRect().toJSON());
  assert.ok(field.width / 80 >= 7, `a cell is ${field.width / 80} pixels wide`);
  for (const name of ['Up', 'Left', 'Space', 'Escape', '1']) assert.ok((await buttonBox(page, name)).y >= field.bottom, name);
  await touch(page, '2');
  await waitForText(page, 'Speed 2');
  assert.equal(await page.$eval('#nuv-notice', (element) => element.hidden), true);
  // A swipe to the right on the field is the key Right: the player walks along the top line.
  await waitForStatus(page, 'waiting');
  const middle = {x: field.x + field.width / 2, y: field.y + field.height / 2};
  await page.touchscreen.touchStart(middle.x, middle.y);
  await page.touchscreen.touchMove(middle.x + 80, middle.y + 10);
  await page.touchscreen.touchEnd();
  await waitForPage(page, () => window.nuv.screen()[0].indexOf('#') >= 4);
  await page.close();
});

test('while a game runs Tab, ENTER and SPACE stay the game\'s and F1 is held back; after ESC Tab reaches the picker', async () => {
  const {page} = await openGame(site, '', {beforeLoad: () => {
    window.pickerClicks = 0;
    window.heldBack = {};
    addEventListener('DOMContentLoaded', () => {
      document.getElementById('nuv-recording').addEventListener('click', () => ++window.pickerClicks);
      addEventListener('keydown', (event) => { window.heldBack[event.key] = event.defaultPrevented; });
    });
  }});
  await waitForText(page, 'Difficulty level');
  for (const key of ['Tab', 'Enter', 'Tab', 'Space', 'Tab']) await page.keyboard.press(key);
  await page.keyboard.press('5');
  await waitForText(page, 'Speed 5');
  await page.keyboard.press('ArrowRight');
  for (const key of ['Tab', 'Enter', 'Tab', 'Space', 'F1']) await page.keyboard.press(key);
  await waitForText(page, 'this help');
  const seen = await page.evaluate(() => ({clicks: window.pickerClicks, heldBack: window.heldBack,
                                            focused: document.activeElement === document.body}));
  assert.deepEqual(seen, {clicks: 0, heldBack: {Tab: true, Enter: true, ' ': true, F1: true, 5: true, ArrowRight: true},
                          focused: true});
  await page.keyboard.press('Escape');
  await waitForStatus(page, 'ended');
  const chooser = page.waitForFileChooser({timeout: 10000});
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'nuv-open-button');
  await page.keyboard.press('Enter');
  await chooser;
  assert.equal(await page.evaluate(() => window.nuv.status()), 'ended');
  await page.close();
});

test('a replay says its pace beside the screen, "paused" while paused, and at its end that a key goes on', async () => {
  const line = () => document.getElementById('nuv-replay').hidden ? '' : document.getElementById('nuv-replay').textContent;
  const {page} = await openGame(site, '?replay=fixtures/capture.txt&rate=0.5');
  await waitForPage(page, (f) => new Function(`return (${f})()`)() === 'Replay at 1/2\u00d7 pace.', line.toString());
  await page.keyboard.press('Space');
  await waitForPage(page, (f) => new Function(`return (${f})()`)() === 'Replay at 1/2\u00d7 pace: paused.', line.toString());
  await page.keyboard.press('Space');
  for (let i = 0; i < 2; ++i) await page.keyboard.press('+');
  await waitForPage(page, (f) => new Function(`return (${f})()`)() === 'Replay at 2\u00d7 pace.', line.toString());
  for (let i = 0; i < 5; ++i) await page.keyboard.press('+');
  await waitForPlayAgain(page);
  await waitForPage(page, (f) => /at its end: press a key/.test(new Function(`return (${f})()`)()), line.toString());
  // One key after the end reaches the intro.
  await page.keyboard.press('x');
  await waitForText(page, 'Difficulty level');
  assert.equal(await page.evaluate(line), '');
  await page.close();
});

// A page in a browsing context of its own (no service worker of another test
// serves it), whose requests for `held` wait for the test's word, or fail.
async function loadWith(held, fail) {
  const context = await site.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone(kPlaying[0]).viewport);
  await page.setRequestInterception(true);
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const onRequest = async (request) => {
    if (!request.url().endsWith(held)) return request.continue();
    if (fail) return request.abort();
    await released;
    request.continue();
  };
  page.on('request', onRequest);
  page.goto(site.server.url, {waitUntil: 'load'}).catch(() => {});
  // Every request goes through again.
  const stop = async () => {
    page.off('request', onRequest);
    await page.setRequestInterception(false);
  };
  return {page, context, release, stop};
}
// What shows at the middle of the field: the loading line, or the game's canvas.
const atMiddle = () => {
  const box = document.getElementById('nuv-stage').getBoundingClientRect();
  const element = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
  return element && (element.closest('#nuv-loading') ? `${element.closest('#nuv-loading').textContent}` : element.id);
};

test('the loading line shows over the screen until the game draws, and a failed load offers to try again', async () => {
  // Before the page's script arrives, from the page's own bytes alone.
  const bare = await loadWith('nuv_page.js');
  await waitForPage(bare.page, (f) => new Function(`return (${f})()`)() === 'Loading NUV\u2026', atMiddle.toString());
  bare.release();
  await waitForText(bare.page, 'Difficulty level');
  await bare.context.close();

  const slow = await loadWith('nuv.wasm');
  await waitForPage(slow.page, (f) => new Function(`return (${f})()`)() === 'Loading NUV\u2026', atMiddle.toString());
  slow.release();
  await waitForText(slow.page, 'Difficulty level');
  await waitForPage(slow.page, (f) => new Function(`return (${f})()`)() === 'nuv-canvas', atMiddle.toString());
  await slow.context.close();

  // A slow download says how much of the program has come: a part, then more.
  // (Before the first navigation, so that no service worker serves the files past the throttle.)
  const throttled = {context: await site.browser.createBrowserContext()};
  throttled.page = await throttled.context.newPage();
  await throttled.page.setViewport(phone(kPlaying[0]).viewport);
  const client = await throttled.page.createCDPSession();
  await client.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: 40000,
                                                          uploadThroughput: 40000});
  await throttled.page.goto(site.server.url, {waitUntil: 'domcontentloaded'});
  const share = () => Number(/^Loading NUV\u2026 (\d+) %$/.exec(document.getElementById('nuv-loading').textContent)?.[1]);
  await waitForPage(throttled.page, (f) => new Function(`return (${f})()`)() > 0, share.toString());
  const first = await throttled.page.evaluate(share);
  await waitForPage(throttled.page, ({f, was}) => new Function(`return (${f})()`)() > was, {f: share.toString(), was: first});
  assert.ok(first < 100);
  await client.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await waitForText(throttled.page, 'Difficulty level');
  await throttled.context.close();

  // What fails is named: the page's and the program's scripts by their addresses, the WebAssembly as the program.
  for (const [file, said] of [['nuv_page.js', /^NUV could not load: http:.*\/nuv_page\.js\. Try again$/],
                              ['nuv.js', /^NUV could not load: http:.*\/nuv\.js\. Try again$/],
                              ['nuv.wasm', /^NUV could not load: the program \(.+\)\. Try again$/]]) {
    const failing = await loadWith(file, true);
    await waitForPage(failing.page, ({f, source}) => new RegExp(source).test(new Function(`return (${f})()`)()),
                      {f: atMiddle.toString(), source: said.source});
    // Its button loads the page again, which now plays.
    await failing.stop();
    const button = await failing.page.$('#nuv-loading button');
    const box = await button.boundingBox();
    await Promise.all([failing.page.waitForNavigation({waitUntil: 'load'}),
                       failing.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2)]);
    await waitForText(failing.page, 'Difficulty level');
    await failing.context.close();
  }
});

test('the page says it loads until the intro shows, and a screen reader hears the prompt and the status line', async () => {
  const {page} = await openGame(site, '', {beforeLoad: () => {
    addEventListener('DOMContentLoaded', () => { window.loadingShown = !document.getElementById('nuv-loading').hidden; });
  }});
  await waitForText(page, 'Difficulty level');
  assert.equal(await page.evaluate(() => window.loadingShown), true);
  const said = () => document.getElementById('nuv-say').textContent;
  await waitForPage(page, (f) => new Function(`return (${f})()`)().includes('Difficulty level'), said.toString());
  assert.equal(await page.$eval('#nuv-loading', (element) => element.hidden), true);
  await page.keyboard.press('5');
  await waitForPage(page, (f) => new Function(`return (${f})()`)() === 'Covered 0.00 percent, score 0, lives 3', said.toString());
  assert.ok(shows(await page.evaluate(() => window.nuv.screen()), 'Speed 5'));
  // The help's box is said without the field around it.
  await page.keyboard.press('ArrowRight');
  await waitForStatus(page, 'running');
  await page.keyboard.press('F1');
  await waitForPage(page, (f) => new Function(`return (${f})()`)().startsWith('Keys.'), said.toString());
  assert.equal(await page.evaluate(said),
               'Keys. Cursor keys, 8 2 4 6 steer along the lines. SPACE or ENTER step off the line into the interior. ' +
               'ESC quit at once. p or Pause pause; p again goes on. F1 or ? this help. ' +
               'Goal: close trails to claim 75% of the field; don\'t get caught. Press any key to go back to the game.');
  assert.equal(await page.$eval('#nuv-say', (element) => element.getAttribute('aria-live')), 'polite');
  await page.close();
});
