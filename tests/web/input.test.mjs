// Input in the page beyond one finger: two fingers at once, and the mouse of a desktop browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, open, frames, report, phone } from './harness.mjs';

let env;
before(async () => {
  env = await startBrowser();
});
after(async () => {
  await env?.close();
});

// Touch points through the DevTools protocol, which (unlike page.touchscreen) takes several at once:
// a start or a move names every finger down, an end the fingers that lift.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([id, x, y]) => ({ id, x, y })) });
}

test('with two fingers down the joystick follows the first and a tap of the second reaches the UI', async () => {
  const context = await env.browser.createBrowserContext();
  const page = await open(context, `${env.base}?dt=0.02&seed=1`);
  const cdp = await page.createCDPSession();
  await frames(page, 30);
  await page.touchscreen.tap(195, 422);
  await frames(page, 60);
  // The first finger steers right; a second one, put down later, drags far to the left.
  const first = [1, 195, 620];
  await touch(cdp, 'touchStart', [first]);
  let second;
  for (let i = 1; i <= 10; ++i) {
    first[1] = 195 + 12 * i;
    second = [2, 170 - 15 * i, 700];
    await touch(cdp, i === 1 ? 'touchStart' : 'touchMove', [first, second]);
    await frames(page, 64 + 3 * i);
  }
  await touch(cdp, 'touchEnd', [second]);
  await frames(page, 150);
  // Still holding the first finger, a third taps the pause button at the top right.
  const pause = [3, 352, 81];
  await touch(cdp, 'touchStart', [first, pause]);
  await touch(cdp, 'touchEnd', [pause]);
  const tapped = await page.evaluate(() => window.keelhartFrames);
  await frames(page, tapped + 10);
  await touch(cdp, 'touchEnd', [first]);
  await page.evaluate(() => window.keelhartQuit());
  const r = await report(page, 120000);
  await context.close();
  assert.ok(r.boats.tug.position[0] > 1, `the tug went to x ${r.boats.tug.position[0]}, not right with the first finger`);
  // Paused when the tap ended: the game clock stopped there while the frames went on.
  assert.ok(r.gameTime < (tapped + 20) * 0.02, `the game clock ran on to ${r.gameTime} s after the pause tap at frame ${tapped}`);
  assert.ok(r.frames > tapped + 10);
});

test('the mouse of a desktop browser starts the level and steers the tug', async () => {
  const desktop = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
  const xs = [];
  for (const dx of [140, -140]) {
    const context = await env.browser.createBrowserContext();
    const page = await open(context, `${env.base}?frames=500&dt=0.02&seed=1`, desktop);
    await frames(page, 30);
    await page.mouse.click(270, 480);
    await frames(page, 60);
    await page.mouse.move(270, 700);
    await page.mouse.down();
    for (let i = 1; i <= 10; ++i) {
      await page.mouse.move(270 + (dx * i) / 10, 700);
      await frames(page, 60 + 2 * i);
    }
    await frames(page, 200);
    await page.mouse.up();
    const r = await report(page, 120000);
    await context.close();
    assert.equal(r.level.state, 'playing');
    xs.push(r.boats.tug.position[0]);
  }
  assert.ok(xs[0] > xs[1] + 1, `the tug went to x ${xs[0]} when dragged right and ${xs[1]} when dragged left`);
});
