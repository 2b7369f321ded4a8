// The web build's std::to_chars / std::from_chars (platform/web/LibcxxCompat.h over emscripten's
// older libc++) print and read every value of a table as the desktop's C++ library does: saves,
// money and balance text depend on it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const cases = path.join(here, 'charconv/charconv_cases.cpp');
const compat = path.resolve(here, '../../platform/web/LibcxxCompat.h');

test('number text is the same in the web build as on desktop', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'keelhart-charconv-'));
  try {
    execFileSync('g++', ['-std=c++20', '-O2', cases, '-o', path.join(dir, 'native')]);
    execFileSync('em++', ['-std=c++20', '-O2', '-sSINGLE_FILE=1', '-include', compat, cases, '-o', path.join(dir, 'web.js')],
      { env: { ...process.env, NODE_PATH: '/usr/share/nodejs' }, stdio: ['ignore', 'ignore', 'ignore'] });
    const native = execFileSync(path.join(dir, 'native'), { encoding: 'utf8' }).split('\n');
    const web = execFileSync(process.execPath, [path.join(dir, 'web.js')], { encoding: 'utf8' }).split('\n');
    assert.ok(native.length > 600);
    const differ = native.map((line, i) => [line, web[i]]).filter(([a, b]) => a !== b);
    assert.deepEqual(differ.slice(0, 10), [], `${differ.length} lines differ (desktop, web)`);
    assert.equal(web.length, native.length);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
