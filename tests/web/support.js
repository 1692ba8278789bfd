// Shared by the browser tests: a static server for the built page, Debian's
// chromium driven headless by puppeteer-core, and the native nuv-headless for
// the screens the page must equal.
import {execFileSync, spawn} from 'node:child_process';
import {createReadStream, existsSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {inflateSync} from 'node:zlib';
import path from 'node:path';
import {after, before} from 'node:test';
import puppeteer from 'puppeteer-core';

const webDir = process.env.NUV_WEB_DIR;
const headlessProgram = process.env.NUV_HEADLESS;
if (!webDir || !existsSync(path.join(webDir, 'index.html'))) {
  throw new Error('NUV_WEB_DIR must name the built web/ folder');
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH; set CHROMIUM');
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

export const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), 'fixtures');

// A plain static file server: the page needs nothing more. The tests' own
// recordings are served beside it under fixtures/. It serves the built page,
// or the copy of it in `dir`; closed, it drops its open connections at once,
// as a server that went away does.
export async function serveWebDir({dir = webDir} = {}) {
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const wanted = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = wanted.startsWith('/fixtures/') ? path.join(fixturesDir, wanted.slice('/fixtures/'.length)) :
                                                   path.join(dir, wanted);
    const target = file.endsWith(path.sep) ? path.join(file, 'index.html') : file;
    if (!existsSync(target) || !statSync(target).isFile()) {
      response.writeHead(404).end();
      return;
    }
    // With its length, as a static server sends a file, which the page's loading line counts against.
    response.writeHead(200, {'Content-Type': CONTENT_TYPES[path.extname(target)] || 'application/octet-stream',
                             'Content-Length': statSync(target).size});
    createReadStream(target).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return {url: `http://127.0.0.1:${server.address().port}/`, close};
}

// The native nuv-server on a free port of 127.0.0.1 with a database of its
// own in a temporary folder, serving the built page; resolves once it says
// where it listens. close() ends it with SIGTERM and removes its folder.
export async function startScoreServer() {
  const program = process.env.NUV_SERVER;
  if (!program) throw new Error('NUV_SERVER must name the native nuv-server');
  const dir = mkdtempSync(path.join(tmpdir(), 'nuv-server-'));
  const child = spawn(program, ['--listen', '127.0.0.1:0', '--database', `sqlite:${path.join(dir, 'scores.db')}`,
                                '--web', webDir, '--workers', '2'], {stdio: ['ignore', 'pipe', 'inherit']});
  const exited = new Promise((resolve) => {
    child.once('exit', resolve);
    child.once('error', resolve);
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (data) => {
      out += data;
      const found = /listening on (http:\/\/\S+\/)\n/.exec(out);
      if (found) resolve(found[1]);
    });
    exited.then((end) => reject(new Error(`nuv-server ended (${end}) before it listened: ${out}`)));
  });
  const close = async () => {
    child.kill('SIGTERM');
    await exited;
    rmSync(dir, {recursive: true, force: true});
  };
  return {url, close};
}

export async function launchBrowser() {
  const userDataDir = mkdtempSync(path.join(tmpdir(), 'nuv-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`,
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args, userDataDir});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(userDataDir, {recursive: true, force: true});
  };
  return browser;
}

// One browser and server for a test file (the static one, or what `startServer`
// starts): started before its first test and closed after its last. Its
// fields are set once the file's tests begin.
export function useBrowserAndServer(startServer = serveWebDir) {
  const site = {browser: undefined, server: undefined};
  before(async () => {
    site.server = await startServer();
    site.browser = await launchBrowser();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
  });
  return site;
}

// A fresh page of the site's browser on the game, for each test.
// Every console message and page error is kept, so a test can ask that there were none.
export async function openGame(site, query = '', {viewport = {width: 1280, height: 800}, beforeLoad} = {}) {
  const {browser, server} = site;
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(server.url + query, {waitUntil: 'load'});
  return {page, problems};
}

// What the page shows, for a failure's message: its status, its screen (each
// row cut of its trailing blanks) and the lines around the screen that show.
async function describePage(page) {
  try {
    const seen = await page.evaluate(() => ({
      status: window.nuv ? window.nuv.status() : 'no hook',
      screen: window.nuv ? window.nuv.screen() : [],
      lines: ['nuv-notice', 'nuv-note', 'nuv-messages']
                 .map((id) => document.getElementById(id))
                 .filter((element) => element && !element.hidden)
                 .map((element) => `${element.id}: ${element.textContent}`),
    }));
    const rows = seen.screen.map((row) => `  |${row.trimEnd()}`);
    return [`status ${seen.status}; the screen:`, ...rows, ...seen.lines].join('\n');
  } catch (error) {
    return `the page could not be read (${error.message})`;
  }
}

// Waits until the page's hook shows what `predicate` looks for (it runs in the
// page); when the time runs out, the failure shows what the page showed instead.
export async function waitForPage(page, predicate, arg, timeout = 20000) {
  try {
    await page.waitForFunction(predicate, {timeout, polling: 20}, arg);
  } catch (error) {
    if (error.name !== 'TimeoutError') throw error;
    const wanted = arg === undefined ? '' : ` with ${JSON.stringify(arg)}`;
    throw new Error(`waited ${timeout} ms for ${predicate}${wanted}; ${await describePage(page)}`, {cause: error});
  }
}

export async function waitForText(page, text) {
  await waitForPage(page, (t) => window.nuv && window.nuv.screen().some((row) => row.includes(t)), text);
}

export async function waitForStatus(page, status) {
  await waitForPage(page, (s) => window.nuv && window.nuv.status() === s, status);
}

// Resolves once the game waits for the answer to "Play again?". A recording of
// several games shows the prompt between them too, for a moment, while it plays
// on: only the prompt with the game waiting is its end. The wait spans a whole
// replay, which a loaded machine slows.
export async function waitForPlayAgain(page) {
  await waitForPage(page, (t) => window.nuv && window.nuv.status() === 'waiting' &&
                          window.nuv.screen().some((row) => row.includes(t)), 'Play again?', 60000);
}

export async function screenAndAttrs(page) {
  return page.evaluate(() => ({screen: window.nuv.screen(), attrs: window.nuv.attrs()}));
}

// The final report of nuv-headless for a key script.
export function headlessReport(script, args = []) {
  if (!headlessProgram) throw new Error('NUV_HEADLESS must name the native nuv-headless');
  const dir = mkdtempSync(path.join(tmpdir(), 'nuv-script-'));
  const file = path.join(dir, 'script.txt');
  writeFileSync(file, script);
  try {
    const out = execFileSync(headlessProgram, [...args, file], {encoding: 'utf8'});
    return JSON.parse(out.trim().split('\n').pop());
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// Where a glyph stands on the screen, 1-based as the game counts.
export function findGlyph(screen, glyph) {
  for (let row = 0; row < screen.length; ++row) {
    const column = [...screen[row]].indexOf(glyph);
    if (column >= 0) return {row: row + 1, column: column + 1};
  }
  return null;
}

// The player's place on the screen, and a fresh game at a difficulty, started
// by a key so that the player walks.
export async function playerAt(page) {
  return findGlyph((await page.evaluate(() => window.nuv.screen())), '#');
}

export async function startGame(page, difficulty, firstKey) {
  await waitForStatus(page, 'waiting');
  await page.keyboard.press(difficulty);
  await waitForText(page, `Speed ${difficulty}`);
  await waitForStatus(page, 'waiting');
  if (firstKey) {
    await page.keyboard.press(firstKey);
    await waitForStatus(page, 'running');
  }
}

// Resolves once the page's screen differs from `before`.
export async function waitForChange(page, before) {
  await waitForPage(page, (rows) => window.nuv.screen().some((row, i) => row !== rows[i]), before);
}

// A stretch of the page's own time, to show that nothing happens in it.
export function pageTime(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// nuv-headless's trace lines and final report for a key script.
export function headlessTrace(script, args = []) {
  if (!headlessProgram) throw new Error('NUV_HEADLESS must name the native nuv-headless');
  const dir = mkdtempSync(path.join(tmpdir(), 'nuv-script-'));
  const file = path.join(dir, 'script.txt');
  writeFileSync(file, script);
  try {
    const lines = execFileSync(headlessProgram, ['--trace', ...args, file], {encoding: 'utf8'}).trim().split('\n');
    return {ticks: lines.slice(0, -1).map((line) => JSON.parse(line)), report: JSON.parse(lines[lines.length - 1])};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// Runs in the page before its scripts: notes every oscillator that is started,
// and what the page showed at the first one.
export function recordOscillators() {
  window.startedTones = [];
  window.screenAtFirstTone = null;
  const start = OscillatorNode.prototype.start;
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function (when) {
    this.startedAt = when;
    if (!window.screenAtFirstTone) window.screenAtFirstTone = {screen: window.nuv.screen(), attrs: window.nuv.attrs()};
    return start.call(this, when);
  };
  OscillatorNode.prototype.stop = function (when) {
    window.startedTones.push({type: this.type, hertz: this.frequency.value, seconds: when - this.startedAt});
    return stop.call(this, when);
  };
}

// The notice the game waits behind while paused, and after the page was away.
export const kPauseNotice = 'Paused - press p to go on';
// After the page was hidden or too small: any key goes on.
export const kResumeNotice = 'Paused - press any key to go on';
// The same two in the words for the touch controls, where the last key came from them.
export const kPauseTouchNotice = 'Paused - tap Pause to go on';
export const kResumeTouchNotice = 'Paused - tap to go on';

// Keeps the screen the page shows now and every one after it, after each
// drawing of the game's changed cells, as {screen, attrs}: window.shownScreens.
export async function keepShownScreens(page) {
  await page.evaluate(() => {
    window.shownScreens = [{screen: window.nuv.screen(), attrs: window.nuv.attrs()}];
    const draw = globalThis.nuvPage.drawCells;
    globalThis.nuvPage.drawCells = (changes) => {
      draw(changes);
      window.shownScreens.push({screen: window.nuv.screen(), attrs: window.nuv.attrs()});
    };
  });
}

// Whether a screen shows a text on one of its rows.
export function shows(screen, text) {
  return screen.some((row) => row.includes(text));
}

// The pixels of a screenshot: chromium's PNGs are 8-bit RGB or RGBA, not
// interlaced. Returns {width, height, at(x, y)}, at giving '#rrggbb'.
export function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('an unexpected PNG');
      channels = body[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const value = raw[y * (stride + 1) + 1 + i];
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      pixels[y * stride + i] = (value + predicted) & 255;
    }
  }
  const hex = (value) => value.toString(16).padStart(2, '0');
  return {
    width,
    height,
    at: (x, y) => {
      const i = y * stride + x * channels;
      return `#${hex(pixels[i])}${hex(pixels[i + 1])}${hex(pixels[i + 2])}`;
    },
  };
}
