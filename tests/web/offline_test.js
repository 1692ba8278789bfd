// The page away from its server: kept by its service worker it reloads and
// plays with the server gone, a new build's files come at the first reload,
// and from the disk nuv.html plays while index.html says what to open.
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser, serveWebDir, waitForPage, waitForStatus, waitForText} from './support.js';

const webDir = process.env.NUV_WEB_DIR;
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// A copy of the built page that a test may change, as a new build would.
function copyOfThePage() {
  const dir = mkdtempSync(path.join(tmpdir(), 'nuv-web-'));
  cpSync(webDir, dir, {recursive: true});
  return {dir, remove: () => rmSync(dir, {recursive: true, force: true})};
}

// A page of its own browser context, so that no other test's service worker
// or cache is in it; or, for `installable`, of the browser's own profile,
// since the browser installs nothing from a private context. Each test's
// server has a port, and so an origin, of its own.
async function newPage({installable = false} = {}) {
  const context = installable ? browser.defaultBrowserContext() : await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 800});
  const problems = [];
  page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
  return {page, problems, close: () => (installable ? page.close() : context.close())};
}

// Resolves once the page's service worker has kept the page's files and
// answers the page's requests.
async function waitForServiceWorker(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitForPage(page, () => navigator.serviceWorker.controller !== null);
}

// The game answers its first prompt: it runs, not only shows.
async function playsAGame(page) {
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('3');
  await waitForText(page, 'Speed 3');
}

test('a page loaded once reloads and plays with its server gone', async () => {
  const server = await serveWebDir();
  const {page, problems, close} = await newPage();
  try {
    await page.goto(server.url, {waitUntil: 'load'});
    await waitForServiceWorker(page);
    await server.close();
    await page.reload({waitUntil: 'load'});
    await playsAGame(page);
    assert.deepEqual(problems, []);
  } finally {
    await close();
    await server.close();
  }
});

test('the page can be installed: its manifest reads cleanly, and the browser names no reason against it', async () => {
  const server = await serveWebDir();
  const {page, close} = await newPage({installable: true});
  try {
    await page.goto(server.url, {waitUntil: 'load'});
    await waitForServiceWorker(page);
    const session = await page.createCDPSession();
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    assert.equal(JSON.parse(manifest.data).name, 'NUV');
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await close();
    await server.close();
  }
});

test('a new build of the page is served at the first reload', async () => {
  const copy = copyOfThePage();
  const server = await serveWebDir({dir: copy.dir});
  const {page, close} = await newPage();
  try {
    await page.goto(server.url, {waitUntil: 'load'});
    await waitForServiceWorker(page);
    const page_ = path.join(copy.dir, 'index.html');
    writeFileSync(page_, readFileSync(page_, 'utf8').replace('<title>NUV</title>', '<title>NUV</title><meta name="nuv-build" content="next">'));
    const style = path.join(copy.dir, 'nuv_page.css');
    writeFileSync(style, `${readFileSync(style, 'utf8')}#nuv-open { letter-spacing: 3px; }\n`);
    await page.reload({waitUntil: 'load'});
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true, 'the worker answered');
    assert.equal(await page.$eval('meta[name="nuv-build"]', (element) => element.content), 'next');
    assert.equal(await page.$eval('#nuv-open', (element) => getComputedStyle(element).letterSpacing), '3px');
    await playsAGame(page);
  } finally {
    await close();
    await server.close();
    copy.remove();
  }
});

test('nuv.html opened from the disk plays', async () => {
  const {page, problems, close} = await newPage();
  try {
    await page.goto(`file://${path.resolve(webDir, 'nuv.html')}`, {waitUntil: 'load'});
    await playsAGame(page);
    assert.deepEqual(problems, []);
    assert.equal(await page.$eval('#nuv-messages', (element) => element.hidden), true, 'no word of a missing server');
  } finally {
    await close();
  }
});

test('index.html opened from the disk says to open nuv.html or to use a web server', async () => {
  const {page, close} = await newPage();
  try {
    await page.goto(`file://${path.resolve(webDir, 'index.html')}`, {waitUntil: 'load'});
    await waitForPage(page, () => /open nuv\.html.*web server/.test(document.getElementById('nuv-messages').textContent));
    const shown = await page.$eval('#nuv-messages', (element) => ({hidden: element.hidden, text: element.textContent}));
    assert.equal(shown.hidden, false);
    assert.doesNotMatch(shown.text, /NUV stopped/);
  } finally {
    await close();
  }
});
