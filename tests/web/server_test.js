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
  await waitForPage(page, () => document.getElementById('nuv-sent').textContent !== 'Not sent: the name is longer than 24 characters.');
  assert.equal(await sent(), 'Not sent: the name holds a control or format character.');
  // So does a Cyrillic a among Latin letters, in the words of the server's spoof check.
  await typeName('\u0430lice');
  await page.click('#nuv-send');
  await waitForPage(page, () => document.getElementById('nuv-sent').textContent !== 'Not sent: the name holds a control or format character.');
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

test('served by a plain static host, the page shows nothing of a server', async () => {
  const server = await serveWebDir();
  try {
    const {page, problems} = await openGame({browser: site.browser, server}, '?speed=5&seed=42', kWide);
    await waitForStatus(page, 'waiting');
    await page.keyboard.press('ArrowRight');
    await waitForPlayAgain(page);
    await waitForPage(page, () => document.getElementById('nuv-rank').textContent !== '');
    const shown = await page.evaluate(() => ['nuv-server', 'nuv-shared', 'nuv-send'].map((id) => document.getElementById(id).hidden));
    assert.deepEqual(shown, [true, true, true]);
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
