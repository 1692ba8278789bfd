// The README's picture of a game in play, taken in the same headless chromium
// the tests use: the tests' level recording replayed at eight times its pace,
// paused once more than half of the field is claimed, and the window saved.
//
//   NUV_WEB_DIR=build-web/web node tests/web/picture.js docs/nuv-web.png
//   NUV_WEB_DIR=build-web/web node tests/web/picture.js docs/nuv-phone.png 844x390 touch
//
// A tool, not a test: it fails only when the page does not get there or says
// something is wrong on its console.
import {launchBrowser, openGame, serveWebDir, waitForPage} from './support.js';

const output = process.argv[2];
if (!output) {
  console.error('usage: NUV_WEB_DIR=build-web/web node tests/web/picture.js FILE.png [WIDTHxHEIGHT [touch]]');
  process.exit(2);
}

// A replay paused by SPACE draws nothing more, so the screen read twice this far
// apart shows whether the pause has taken hold.
const kSteadyMilliseconds = 300;
const [width, height] = (process.argv[3] || '1280x800').split('x').map(Number);
// A phone: touch emulated, so the page shows its touch controls.
const touch = process.argv[4] === 'touch';

const server = await serveWebDir();
const browser = await launchBrowser();
try {
  const {page, problems} = await openGame({browser, server}, '?replay=fixtures/level.txt&rate=8',
                                          {viewport: {width, height, hasTouch: touch, isMobile: touch}});
  await waitForPage(page, () => {
    const covered = /Covered\s+([0-9.]+)/.exec(window.nuv.screen()[24]);
    return covered && Number(covered[1]) >= 55;
  }, undefined, 60000);
  await page.keyboard.press('Space');
  for (;;) {
    const before = (await page.evaluate(() => window.nuv.screen())).join('\n');
    await new Promise((resolve) => setTimeout(resolve, kSteadyMilliseconds));
    if ((await page.evaluate(() => window.nuv.screen())).join('\n') === before) break;
  }
  if (problems.length > 0) throw new Error(`the page reported: ${problems.join('; ')}`);
  await page.screenshot({path: output});
  console.log(`${output}: ${(await page.evaluate(() => window.nuv.screen()))[24].trim()}`);
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
