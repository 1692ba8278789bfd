// The web page's figures, measured in the same headless chromium the tests use:
// the size of what the page loads (raw and gzip -9, file by file), the time from navigation to
// the intro screen waiting for its answer, and what an idle page at the
// difficulty prompt costs, by the browser's own performance metrics.
//
//   NUV_WEB_DIR=build-web/web node tests/web/figures.js [--idle-seconds S] [--loads N]
//
// A measurement, not a test: it prints its figures and fails only when the page
// does not come up.
import {existsSync, readdirSync, readFileSync, statSync} from 'node:fs';
import path from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, openGame, serveWebDir, waitForStatus, waitForText} from './support.js';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
}
const idleSeconds = option('--idle-seconds', 10);
const loads = option('--loads', 5);

// The download is what a browser fetches to play: the page, its scripts, the
// WebAssembly, the style sheet, the manifest and the service worker. The icon
// and nuv.html (the page in one file, for the disk) are listed but not counted.
const kDownload = ['index.html', 'nuv_page.js', 'nuv.js', 'nuv.wasm', 'nuv_page.css', 'nuv.webmanifest', 'nuv_sw.js'];
const kBudget = 64 * 1024;

const webDir = process.env.NUV_WEB_DIR;
let raw = 0;
let gzip = 0;
for (const name of readdirSync(webDir).sort()) {
  const file = path.join(webDir, name);
  if (!statSync(file).isFile()) continue;
  const bytes = readFileSync(file);
  const packed = gzipSync(bytes, {level: 9}).length;
  const counted = kDownload.includes(name);
  if (counted) {
    raw += bytes.length;
    gzip += packed;
  }
  console.log(`  ${name}: ${bytes.length} bytes, ${packed} gzip${counted ? '' : ' (not counted)'}`);
}
const missing = kDownload.filter((name) => !existsSync(path.join(webDir, name)));
if (missing.length > 0) throw new Error(`the built page lacks ${missing.join(', ')}`);
console.log(`download: ${raw} bytes raw, ${gzip} bytes gzip -9, ${kBudget - gzip} bytes under ${kBudget}`);

const server = await serveWebDir();
const browser = await launchBrowser();
try {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const {page} = await openGame({browser, server});
    await waitForText(page, 'Difficulty level');
    await waitForStatus(page, 'waiting');
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
  }
  times.sort((a, b) => a - b);
  console.log(`load to intro: median ${times[Math.floor(times.length / 2)].toFixed(0)} ms of ${loads} loads ` +
              `(from ${times[0].toFixed(0)} to ${times[times.length - 1].toFixed(0)} ms), served from localhost`);

  const {page} = await openGame({browser, server});
  await waitForStatus(page, 'waiting');
  const before = await page.metrics();
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  const after = await page.metrics();
  const busy = after.TaskDuration - before.TaskDuration;
  const script = after.ScriptDuration - before.ScriptDuration;
  const wall = after.Timestamp - before.Timestamp;
  console.log(`idle at the difficulty prompt: ${(busy * 1000).toFixed(1)} ms of main-thread tasks ` +
              `(${(script * 1000).toFixed(1)} ms script) in ${wall.toFixed(1)} s, ` +
              `${((100 * busy) / wall).toFixed(3)} % of one core; status ${await page.evaluate(() => window.nuv.status())}`);
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
