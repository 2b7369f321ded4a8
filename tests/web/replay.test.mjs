// Recordings cross between the desktop and the browser: a run recorded by the native game replays
// in the page to the same state, and one recorded in the page replays on the desktop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startBrowser, open, frames, report, root } from './harness.mjs';

const native = process.env.KEELHART_NATIVE || path.join(root, 'build/release/app/keelhart');
let env, files;

before(async () => {
  files = fs.mkdtempSync(path.join(os.tmpdir(), 'keelhart-web-replays-'));
  env = await startBrowser(files);
});

after(async () => {
  await env?.close();
  if (files) fs.rmSync(files, { recursive: true, force: true });
});

// A native run recorded into files/NAME; returns its report.
function recordNatively(name, args) {
  const data = fs.mkdtempSync(path.join(files, 'data-'));
  const reportFile = path.join(files, name + '.json');
  execFileSync(native, ['--headless', '--data-dir', data, '--record', path.join(files, name), '--report', reportFile, ...args], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' },
  });
  return JSON.parse(fs.readFileSync(reportFile, 'utf8'));
}

// Replays files/NAME in a page. The builds are the same when the native game and the page come from
// one commit (CI's clone); a native build configured at another commit is another build, and its
// recordings are replayed all the same (`replay-any-build`), as a developer would.
async function replayInPage(name) {
  for (const anyBuild of [false, true]) {
    const context = await env.browser.createBrowserContext();
    const page = await open(context, `${env.base}?replay=files/${name}${anyBuild ? '&replay-any-build' : ''}`);
    const r = await report(page, 240000);
    await context.close();
    const otherBuild = page.logs.some((l) => l.includes(': it was recorded by build '));
    if (!anyBuild && r.started === false && otherBuild) {
      console.log(`the native build is another build than the page's: replaying ${name} with replay-any-build`);
      continue;
    }
    assert.ok(r.replay, `no replay in the report (exit ${r.exitCode}); the page said:\n${page.logs.slice(-20).join('\n')}`);
    assert.ok(page.logs.some((l) => l.startsWith('KEELHART_REPORT {')), 'no KEELHART_REPORT line');
    return r;
  }
}

// Replays FILE natively, with --replay-any-build when the page's build is not the native one.
function replayNatively(file) {
  const run = (extra) => spawnSync(native, ['--headless', '--replay', file, ...extra], { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
  const first = run([]);
  return first.status === 2 && first.stderr.includes(': it was recorded by build ') ? run(['--replay-any-build']) : first;
}

const haveNative = fs.existsSync(native);
const skip = haveNative ? false : `no native build at ${native} (scripts/test.sh builds it)`;

test('a desktop bot run replays in the browser to its recorded state', { skip }, async () => {
  const recorded = recordNatively('bot.khr', ['--autoplay', '--levels', '1', '--dt', '0.02', '--seed', '7']);
  const r = await replayInPage('bot.khr');
  assert.equal(r.replay.recordedStateHash, recorded.stateHash);
  assert.equal(r.replay.replayedStateHash, recorded.stateHash, JSON.stringify(r.replay));
  assert.equal(r.replay.result, 'same');
  assert.equal(r.exitCode, 0);
  assert.equal(r.level.index, recorded.level.index);
});

test('a desktop run of jittered frame deltas and drags replays in the browser', { skip }, async () => {
  const recorded = recordNatively('jitter.khr', ['--autoplay', '--levels', '1', '--dt', '0.0166667', '--dt-jitter', '11', '--seed', '3']);
  const r = await replayInPage('jitter.khr');
  assert.equal(r.replay.replayedStateHash, recorded.stateHash, JSON.stringify(r.replay));
  assert.equal(r.replay.result, 'same');
  assert.ok(r.replay.checkpointsChecked > 10, JSON.stringify(r.replay));
});

test('a run recorded in the browser replays on the desktop', { skip }, async () => {
  const context = await env.browser.createBrowserContext();
  const page = await open(context, `${env.base}?record&frames=500&dt=0.02&dt-jitter=4&seed=2`);
  await frames(page, 30);
  await page.touchscreen.tap(195, 422);
  await frames(page, 60);
  await page.touchscreen.touchStart(195, 620);
  for (let i = 1; i <= 12; ++i) {
    await page.touchscreen.touchMove(195 + 10 * i, 620 - 6 * i);
    await frames(page, 60 + 3 * i);
  }
  await page.touchscreen.touchEnd();
  const r = await report(page, 120000);
  assert.equal(r.level.state, 'playing');
  const bytes = await page.evaluate(() => Array.from(window.keelhartRecording() || []));
  await context.close();
  assert.ok(bytes.length > 1000, `a recording of ${bytes.length} bytes`);
  const file = path.join(files, 'page.khr');
  fs.writeFileSync(file, Buffer.from(bytes));

  const run = replayNatively(file);
  assert.equal(run.status, 0, run.stdout + run.stderr);
  assert.match(run.stdout, new RegExp(`recorded stateHash ${r.stateHash}\\n`));
  assert.match(run.stdout, new RegExp(`replayed stateHash ${r.stateHash}\\n`));

  // And in the browser again, as a tester would open a player's file.
  const again = await replayInPage('page.khr');
  assert.equal(again.replay.replayedStateHash, r.stateHash);
});

test('a recording that cannot be fetched ends the page with a report that says so', async () => {
  const context = await env.browser.createBrowserContext();
  const page = await open(context, `${env.base}?replay=files/missing.khr`);
  const r = await report(page, 60000);
  await context.close();
  assert.equal(r.started, false);
  assert.equal(r.exitCode, 2);
  assert.ok(page.logs.some((l) => l.includes('Cannot fetch the recording files/missing.khr: HTTP 404')), page.logs.join('\n'));
});
