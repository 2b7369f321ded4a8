// Analytics in the page: batches go to the collector of `?collector=URL` through the browser's
// fetch, and stay in the page's stored queue while it cannot be reached.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startBrowser, open as openPage, report } from './harness.mjs';

let env, browser;

before(async () => {
  env = await startBrowser();
  browser = env.browser;
});

after(async () => {
  await env?.close();
});

const open = (context, query = '') => openPage(context, env.base + query);

// A collector on 127.0.0.1 that lets the page's origin post to it; `batches` holds what arrived.
function collector(port = 0) {
  const batches = [];
  const server = http.createServer((req, res) => {
    const cors = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Methods': 'POST',
      'Access-Control-Allow-Headers': 'Content-Type',
    };
    if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      batches.push({ method: req.method, type: req.headers['content-type'], body: JSON.parse(body) });
      res.writeHead(200, cors).end('ok');
    });
  });
  return new Promise((resolve) =>
    server.listen(port, '127.0.0.1', () =>
      resolve({ batches, url: `http://127.0.0.1:${server.address().port}/events`, port: server.address().port, server }),
    ),
  );
}

const close = (c) => new Promise((done) => c.server.close(done));

// The events that arrived, once each (a batch whose answer the page missed is sent again).
function events(c) {
  const byId = new Map();
  for (const b of c.batches) for (const e of b.body.events) byId.set(e.id, e);
  return [...byId.values()];
}

async function arrival(c, page, names, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const have = events(c).map((e) => e.name);
    if (names.every((n) => have.includes(n))) return events(c);
    if (Date.now() > end)
      throw new Error(`the collector has ${JSON.stringify(have)}, not ${names}; the page said:\n${page.logs.slice(-30).join('\n')}`);
    await new Promise((done) => setTimeout(done, 250));
  }
}

const bot = (url) => `?autoplay&levels=1&dt=0.02&seed=1&collector=${encodeURIComponent(url)}`;

const levelEvents = ['Level started', 'Level finished'];

// Level 1 started and won, each event in the delivery's wire format.
function assertLevelOneWon(list) {
  const value = (e, name) => e.parameters.find((p) => p.name === name)?.value;
  const start = list.find((e) => e.name === 'Level started');
  const finish = list.find((e) => e.name === 'Level finished');
  const won = list.find((e) => e.name === 'progression' && value(e, 'status') === 'Complete');
  assert.ok(won, JSON.stringify(list.map((e) => e.name)));
  assert.equal(value(start, 'level number'), '0');
  assert.equal(value(finish, 'level number'), '0');
  for (const e of [start, finish, won]) {
    assert.match(e.id, /^[0-9a-f]{32}-\d+$/);
    assert.equal(e.id.split('-')[0], e.run);
    assert.match(e.time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d/);
    assert.equal(typeof e.channel, 'string');
  }
}

test('the bot\'s level reaches the collector as JSON batches posted by fetch', async () => {
  const c = await collector();
  const context = await browser.createBrowserContext();
  const page = await open(context, bot(c.url));
  const r = await report(page, 240000);
  assert.equal(r.autoplay[0].result, 'win');
  await page.close();
  // What the quit left queued goes with the next run.
  const next = await open(context, `?collector=${encodeURIComponent(c.url)}`);
  assertLevelOneWon(await arrival(c, next, [...levelEvents, 'progression']));
  for (const b of c.batches) {
    assert.equal(b.method, 'POST');
    assert.equal(b.type, 'application/json');
    assert.equal(typeof b.body.app, 'string');
    assert.equal(typeof b.body.version, 'string');
  }
  assert.ok(!next.logs.some((l) => l.includes('cannot be delivered')), next.logs.join('\n'));
  await context.close();
  await close(c);
});

test('with the collector down the events stay queued, and arrive after a reload once it is up', async () => {
  // A port nobody listens on.
  const probe = await collector();
  await close(probe);
  const url = probe.url;
  const context = await browser.createBrowserContext();
  const page = await open(context, bot(url));
  const r = await report(page, 240000);
  assert.equal(r.autoplay[0].result, 'win');
  assert.ok(page.logs.some((l) => l.includes('Analytics events cannot be delivered to http://127.0.0.1:')), page.logs.join('\n'));
  await page.close();

  const c = await collector(probe.port);
  const again = await open(context, `?collector=${encodeURIComponent(url)}`);
  assertLevelOneWon(await arrival(c, again, [...levelEvents, 'progression']));
  await context.close();
  await close(c);
});
