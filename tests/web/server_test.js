// The page served by a running nuv-server: the seed of the day played from
// its button, the game sent to the shared table under the player's name, seen
// on that table, and replayed from its row. Served by a plain static host, the
// page shows none of it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openGame, screenAndAttrs, serveWebDir, startGame, startScoreServer, useBrowserAndServer, waitForPage,
        waitForPlayAgain, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer(startScoreServer);

// Wide enough that the tables have room beside the screen.
const kWide = {viewport: {width: 1600, height: 800}};

const api = async (path) => (await fetch(new URL(path, site.server.url))).json();
const rows = (page, list) => page.$$eval(`#${list} li`, (items) => items.map((item) => ({
  text: item.textContent, link: item.querySelector('a').getAttribute('href'), last: item.className === 'nuv-last'})));

test("today's game is played, sent, listed on the shared table and replayed from its row", async () => {
  const {page, problems} = await openGame(site, '', kWide);
  await waitForPage(page, () => !document.getElementById('nuv-server').hidden);
  const daily = await api('/api/daily');

  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#nuv-today')]);
  assert.equal(new URL(page.url()).searchParams.get('seed'), String(daily.seed));
  await waitForStatus(page, 'waiting');
  await page.click('#nuv-name');
  await page.keyboard.type('Ada \u00e9');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#nuv-send', (element) => element.hidden), true);

  // The player walks into the border's corner and the zombies take its lives.
  await startGame(page, '5', 'ArrowRight');
  await waitForPlayAgain(page);
  const end = await screenAndAttrs(page);
  const score = Number(end.screen.join('\n').match(/Final score: (\d+)/)[1]);

  await page.click('#nuv-send');
  await waitForPage(page, () => document.getElementById('nuv-sent').textContent === 'Sent to the shared table.');
  const {scores: [entry], scores} = await api(`/api/scores?speed=5&day=${daily.day}`);
  assert.equal(scores.length, 1);
  assert.deepEqual({name: entry.name, seed: entry.seed, score: entry.score, game: entry.game, rank: entry.rank},
                   {name: 'Ada \u00e9', seed: daily.seed, score, game: 1, rank: 1});

  // Both tables show it, marked as the game just sent, each row a link to its recording.
  await waitForPage(page, () => document.querySelectorAll('#nuv-day li, #nuv-all li').length === 2);
  const wanted = {text: `${score}  L1  ${entry.covered}%  Ada \u00e9  ${entry.submitted.slice(0, 10)}`,
                  link: `?replay=/games/${entry.id}.txt`, last: true};
  assert.deepEqual(await rows(page, 'nuv-day'), [wanted]);
  assert.deepEqual(await rows(page, 'nuv-all'), [wanted]);
  assert.equal(await page.$eval('#nuv-send', (element) => element.hidden), true);

  // Its row plays the recording the server keeps, to the game's last screen.
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#nuv-day a')]);
  await waitForPlayAgain(page);
  assert.deepEqual(await screenAndAttrs(page), end);
  assert.deepEqual(problems, []);
  await page.close();
});

test("a refusal is said and the game may be sent again; a session sent after each game lists each once", async () => {
  const {page, problems} = await openGame(site, '?speed=5&seed=7', kWide);
  await waitForPage(page, () => !document.getElementById('nuv-shared').hidden);
  const typeName = async (name) => {
    await page.$eval('#nuv-name', (element) => (element.value = ''));
    await page.click('#nuv-name');
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
  };
  const sent = () => page.$eval('#nuv-sent', (element) => element.textContent);
  const seedSeven = async () => (await api('/api/scores?speed=5')).scores.filter((entry) => entry.seed === 7);

  // A name of 30 letters is more than the table keeps: the page says so
  // itself, in the server's words, and sends nothing.
  await typeName('x'.repeat(30));
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('ArrowRight');
  await waitForPlayAgain(page);
  await page.click('#nuv-send');
  await waitForPage(page, () => document.getElementById('nuv-sent').textContent.startsWith('Not sent: '));
  assert.equal(await sent(), 'Not sent: the name is longer than 24 characters.');
  assert.equal(await page.$eval('#nuv-send', (element) => element.hidden), false);
  assert.deepEqual(await seedSeven(), []);
  // A soft hyphen takes the server's full rule to refuse: the server says it.
  await typeName('a\u00adb');
  await page.click('#nuv-send');
  await waitForPage(page, () => /^Not sent: the name holds/.test(document.getElementById('nuv-sent').textContent));
  assert.equal(await sent(), 'Not sent: the name holds a control or format character.');
  // So does a Cyrillic a among Latin letters, in the words of the server's spoof check.
  await typeName('\u0430lice');
  await page.click('#nuv-send');
  await waitForPage(page, () => /^Not sent: the name mixes/.test(document.getElementById('nuv-sent').textContent));
  assert.equal(await sent(), 'Not sent: the name mixes scripts so that it can pass for another name.');
  assert.deepEqual(await seedSeven(), []);

  await typeName('Bo');
  await page.click('#nuv-send');
  await waitForPage(page, () => document.getElementById('nuv-sent').textContent === 'Sent to the shared table.');
  // The next game of the session, sent with the whole session before it.
  await page.keyboard.press('y');
  await startGame(page, '5', 'ArrowRight');
  await waitForPlayAgain(page);
  await page.click('#nuv-send');
  await waitForPage(page, () => document.getElementById('nuv-sent').textContent === 'Sent to the shared table.');
  assert.deepEqual((await seedSeven()).map((entry) => [entry.game, entry.name]).sort(), [[1, 'Bo'], [2, 'Bo']]);
  assert.deepEqual(problems.filter((line) => !/status of 400/.test(line)), []);
  await page.close();

  // The same game played again in another page, sent under another name: the
  // walk into the corner is one game, whenever its key came, and the page
  // names who sent it first.
  const again = await openGame(site, '?speed=5&seed=7', kWide);
  await waitForPage(again.page, () => !document.getElementById('nuv-shared').hidden);
  await again.page.click('#nuv-name');
  await again.page.keyboard.type('Cy');
  await again.page.keyboard.press('Enter');
  await waitForStatus(again.page, 'waiting');
  await again.page.keyboard.press('ArrowRight');
  await waitForPlayAgain(again.page);
  await again.page.click('#nuv-send');
  await waitForPage(again.page, () => document.getElementById('nuv-sent').textContent.startsWith('This game'));
  assert.equal(await again.page.$eval('#nuv-sent', (element) => element.textContent),
               'This game is already on the table, sent by Bo');
  assert.deepEqual((await seedSeven()).map((entry) => [entry.game, entry.name]).sort(), [[1, 'Bo'], [2, 'Bo']]);
  assert.deepEqual(again.problems, []);
  await again.page.close();
});

test('served by a plain static host, the page shows nothing of a server and asks it nothing that is not there', async () => {
  const server = await serveWebDir();
  try {
    const {page, problems} = await openGame({browser: site.browser, server}, '?speed=5&seed=42', kWide);
    await waitForStatus(page, 'waiting');
    await page.keyboard.press('ArrowRight');
    await waitForPlayAgain(page);
    await waitForPage(page, () => document.getElementById('nuv-rank').textContent !== '');
    const shown = await page.evaluate(() => ['nuv-server', 'nuv-shared', 'nuv-send'].map((id) => document.getElementById(id).hidden));
    assert.deepEqual(shown, [true, true, true]);
    // It asked server.json, which said no, and nothing of /api/: a failed request would be a problem below.
    const asked = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));
    assert.ok(asked.includes('/server.json'), asked.join(' '));
    assert.deepEqual(asked.filter((path) => path.startsWith('/api/')), []);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    await server.close();
  }
});

test("on a phone the score server's button below the screen takes a fingertip", async () => {
  const {page} = await openGame(site, '', {viewport: {width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true}});
  await waitForPage(page, () => !document.getElementById('nuv-server').hidden);
  const box = await page.$eval('#nuv-today', (element) => element.getBoundingClientRect().toJSON());
  assert.ok(box.width >= 44 && box.height >= 44, `${box.width}x${box.height}`);
  await page.close();
});

// nuv-server sends the page compressed, with validators and no-cache: the
// service worker keeps it all the same, its requests on a reload are answered
// 304, and with the server gone the kept copy plays.
test('served compressed and validated, the page is kept by its worker: a reload costs 304s, and plays offline', async () => {
  const server = await startScoreServer();
  const context = await site.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 800});
    const problems = [];
    page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
    // The page itself, on a first visit, comes from the network: the worker
    // that may answer the files it loads is not there yet.
    const first = page.waitForResponse((response) => new URL(response.url()).pathname === '/');
    const worker = context.waitForTarget((target) => target.type() === 'service_worker');
    await page.goto(server.url, {waitUntil: 'load'});
    await waitForText(page, 'Difficulty level');
    assert.equal((await first).headers()['content-encoding'], 'br');
    // What the worker's own requests are answered, as its network sees them.
    const session = await (await worker).createCDPSession();
    // The status as it came on the wire: a revalidated copy is reported 200.
    // The events of one request come in no set order; they are joined after.
    const files = new Map();
    const wire = new Map();
    session.on('Network.requestWillBeSent', ({requestId, request}) => files.set(requestId, new URL(request.url).pathname));
    session.on('Network.responseReceivedExtraInfo', ({requestId, statusCode}) => wire.set(requestId, statusCode));
    const statuses = () => new Map([...wire].map(([requestId, status]) => [files.get(requestId), status]));
    await session.send('Network.enable');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitForPage(page, () => navigator.serviceWorker.controller !== null);

    await page.reload({waitUntil: 'load'});
    await waitForText(page, 'Difficulty level');
    // The worker's events may come after the page has drawn: waited for, up to 10 s.
    const kept = ['/', '/nuv_page.js', '/nuv.js', '/nuv.wasm'];
    for (let tries = 0; tries < 200 && !kept.every((file) => statuses().has(file)); ++tries) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    for (const file of kept) assert.equal(statuses().get(file), 304, `${file}: ${[...statuses()]}`);

    await server.close();
    await page.reload({waitUntil: 'load'});
    await waitForText(page, 'Difficulty level');
    await waitForStatus(page, 'waiting');
    await page.keyboard.press('3');
    await waitForText(page, 'Speed 3');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.close();
  }
});

// Runs in the page before its scripts: seen(id) says whether the element
// shows (not hidden, inside the window, and what the window shows at the
// middle of its first line: nothing covers it), seenText(id) its text where it shows.
function defineSeen() {
  window.seen = (id) => {
    const element = document.getElementById(id);
    const box = element.getClientRects()[0] || element.getBoundingClientRect();
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    return element.checkVisibility() && box.width > 0 && x >= 0 && y >= 0 && x < innerWidth && y < innerHeight &&
           element.contains(document.elementFromPoint(x, y));
  };
  window.seenText = (id) => (window.seen(id) ? document.getElementById(id).textContent : `(${id} not seen)`);
}

// The four sizes: a laptop's, a desktop's, and a phone's both ways round.
// None leaves room beside the screen for the tables.
const kSizes = [[1280, 800], [1920, 1080], [844, 390], [390, 844]];

test('at every size the tables open over the screen after a game, and the rank is told in words', async () => {
  for (const [width, height] of kSizes) {
    const label = `${width}x${height}`;
    const {page, problems} = await openGame(site, `?speed=4&seed=${width}`, {viewport: {width, height}, beforeLoad: defineSeen});
    await waitForPage(page, () => !document.getElementById('nuv-shared').hidden);
    await waitForStatus(page, 'waiting');
    await page.keyboard.press('ArrowRight');
    await waitForPlayAgain(page);
    await page.click('#nuv-send');
    await waitForPage(page, () => seenText('nuv-sent') === 'Sent to the shared table.');
    // The rank in words below the screen, the page's own and the shared
    // table's, wherever the lines below the screen leave the tables no room beside it.
    await waitForPage(page, () => seen('nuv-scores') || /^Your game.*\. Shared table: rank \d+ of all time\.$/
                          .test(seenText('nuv-told')));
    if (await page.evaluate((id) => seen(id), 'nuv-scores')) {
      assert.equal(await page.evaluate((id) => seen(id), 'nuv-show'), false, label);
      await page.close();
      continue;
    }

    // Opened by the button at two sizes and by the key at the others: both tables over the screen.
    const end = await screenAndAttrs(page);
    if (width > height) await page.click('#nuv-show'); else await page.keyboard.press('s');
    await waitForPage(page, () => seen('nuv-scores'));
    for (const id of ['nuv-best', 'nuv-all']) {
      assert.equal(await page.evaluate((id) => seen(id), id), true, `${label}: ${id}`);
      assert.equal(await page.$eval(`#${id} .nuv-last`, (row) => row.checkVisibility()), true, `${label}: ${id}`);
    }
    // A key closes them and does nothing else: the prompt still waits for its answer.
    await page.keyboard.press('n');
    await waitForPage(page, () => document.getElementById('nuv-scores').hidden);
    assert.equal(await page.evaluate(() => window.nuv.status()), 'waiting', label);
    assert.deepEqual(await screenAndAttrs(page), end, label);
    // So does a tap on the screen, after the button opened them again.
    await page.click('#nuv-show');
    await waitForPage(page, () => !document.getElementById('nuv-scores').hidden);
    await page.mouse.click(2, height / 2);
    await waitForPage(page, () => document.getElementById('nuv-scores').hidden);
    assert.deepEqual(await screenAndAttrs(page), end, label);
    assert.deepEqual(problems, [], label);
    await page.close();
  }
});

test('at every size a failed send stays said and is tried again, kept for the next visit, and sent then', async () => {
  for (const [width, height] of kSizes) {
    const label = `${width}x${height}`;
    const seed = 1000 + width;
    const {page, problems} = await openGame(site, `?speed=3&seed=${seed}`, {viewport: {width, height}, beforeLoad: defineSeen});
    await waitForPage(page, () => !document.getElementById('nuv-shared').hidden);
    await waitForStatus(page, 'waiting');
    await page.keyboard.press('ArrowRight');
    await waitForPlayAgain(page);
    // Every text the line takes, in order.
    await page.evaluate(() => {
      window.sentTexts = [];
      new MutationObserver(() => window.sentTexts.push(document.getElementById('nuv-sent').textContent))
          .observe(document.getElementById('nuv-sent'), {childList: true, characterData: true, subtree: true});
    });

    await page.setOfflineMode(true);
    await page.click('#nuv-send');
    await waitForPage(page, () => /could not be loaded/.test(document.getElementById('nuv-state').textContent));
    assert.equal(await page.evaluate((id) => seenText(id), 'nuv-sent'), 'Not sent: Failed to fetch.', label);
    assert.equal(await page.$eval('#nuv-state', (element) => element.textContent),
                 'The shared table could not be loaded: Failed to fetch.', label);
    await page.click('#nuv-send');
    await waitForPage(page, () => /\(2 tries\)$/.test(document.getElementById('nuv-sent').textContent));
    assert.equal(await page.evaluate((id) => seenText(id), 'nuv-sent'), 'Not sent: Failed to fetch. (2 tries)', label);
    assert.deepEqual(await page.evaluate(() => window.sentTexts), ['Sending\u2026', 'Not sent: Failed to fetch.',
                     'Sending again (try 2)\u2026', 'Not sent: Failed to fetch. (2 tries)'], label);

    // Today's game, with the server out of reach, says so and offers the last seed of the day or a random game.
    const daily = await api('/api/daily');
    await page.click('#nuv-today');
    await waitForPage(page, () => !document.getElementById('nuv-gone').hidden);
    assert.equal(await page.evaluate((id) => seenText(id), 'nuv-away'), 'The score server cannot be reached: Failed to fetch.', label);
    assert.equal(await page.evaluate((id) => seenText(id), 'nuv-known'), `Play the seed of ${daily.day}`, label);
    assert.equal(await page.evaluate((id) => seenText(id), 'nuv-random'), 'Play a random game', label);
    await page.setOfflineMode(false);
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#nuv-known')]);
    assert.equal(new URL(page.url()).searchParams.get('seed'), String(daily.seed), label);

    // The next visit offers the game again, and sends it.
    await waitForPage(page, () => seenText('nuv-sent') === 'A game of an earlier visit was not sent.');
    await page.click('#nuv-send');
    await waitForPage(page, () => seenText('nuv-sent') === 'Sent to the shared table.');
    const {scores} = await api('/api/scores?speed=3');
    assert.equal(scores.filter((entry) => entry.seed === seed).length, 1, label);
    assert.deepEqual(problems.filter((line) => !/ERR_INTERNET_DISCONNECTED/.test(line)), [], label);
    await page.close();
  }
});

test('the shared rows are those of the difficulty picked, and the sender of a game kept already shows at every size', async () => {
  for (const [width, height] of kSizes) {
    const label = `${width}x${height}`;
    const {page} = await openGame(site, '?speed=2&seed=7', {viewport: {width, height}, beforeLoad: defineSeen});
    await waitForPage(page, () => !document.getElementById('nuv-shared').hidden);
    await waitForStatus(page, 'waiting');
    await page.keyboard.press('ArrowRight');
    await waitForPlayAgain(page);
    await page.$eval('#nuv-name', (element) => (element.value = ''));
    await page.click('#nuv-name');
    await page.keyboard.type(`p${width}`);
    await page.keyboard.press('Enter');
    await page.click('#nuv-send');
    await waitForPage(page, () => /^(Sent to the shared table\.|This game is already on the table, sent by p1280)$/
                          .test(seenText('nuv-sent')));
    if (width !== 1280) {
      assert.equal(await page.evaluate((id) => seenText(id), 'nuv-sent'), 'This game is already on the table, sent by p1280', label);
    }
    if (await page.evaluate((id) => seen(id), 'nuv-show')) await page.click('#nuv-show');
    await waitForPage(page, () => seen('nuv-all') && document.querySelectorAll('#nuv-all li').length > 0);
    // Difficulty 5 holds other games than 2: its rows replace those of 2,
    // which go at once, and none of 2 shows under 5.
    const ofTwo = await page.$$eval('#nuv-all li', (rows) => rows.map((row) => row.textContent));
    await page.select('#nuv-pick', '5');
    await waitForPage(page, () => document.getElementById('nuv-state').textContent === '');
    const ofFive = (await api('/api/scores?speed=5')).scores.length;
    assert.equal(await page.$$eval('#nuv-all li', (rows) => rows.length), ofFive, label);
    assert.ok(ofTwo.length > 0, label);
    await page.close();
  }
});
