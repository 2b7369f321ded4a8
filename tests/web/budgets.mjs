// The page's budgets, measured: download size raw and gzip-compressed, navigation to the first
// drawn menu, and the playing frame (the `play` scene) as the browser runs it.
//   taskset -c 0,1 node tests/web/budgets.mjs   (after scripts/web.sh)
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, open, frames, report, site } from './harness.mjs';

let raw = 0, gz = 0;
for (const f of fs.readdirSync(site)) {
  const size = fs.statSync(path.join(site, f)).size;
  if (f.endsWith('.gz')) gz += size;
  else raw += size;
}
console.log(`page: ${(raw / 1048576).toFixed(2)} MiB, ${(gz / 1048576).toFixed(2)} MiB gzip-compressed`);

const env = await startBrowser();
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const context = await env.browser.createBrowserContext();
  const page = await open(context, env.base);
  await frames(page, 3, 30000);
  firsts.push(await page.evaluate(() => window.keelhartFirstFrameMs));
  await context.close();
}
firsts.sort((a, b) => a - b);
console.log(`navigation to the first drawn menu: median ${firsts[2].toFixed(0)} ms (${firsts.map((v) => v.toFixed(0)).join(', ')})`);

// The playing frame: wall time between animation frames over frames 100..400 of the play scene.
const context = await env.browser.createBrowserContext();
const page = await open(context, `${env.base}?scene=play&frames=420&dt=0.0166667`);
await frames(page, 100);
const t0 = await page.evaluate(() => performance.now());
await frames(page, 400, 120000);
const t1 = await page.evaluate(() => performance.now());
const r = await report(page, 60000);
console.log(`playing frame in the browser: ${((t1 - t0) / 300).toFixed(1)} ms between animation frames, ` +
  `render CPU ${r.render.cpuFrameMs.toFixed(1)} ms (median ${r.render.medianCpuFrameMs.toFixed(1)}), ${r.render.width}x${r.render.height}`);
await context.close();
await env.close();
