// A static host for the browser build, as the page tests, the start-up benchmark and the Lighthouse audit use it:
// the build's gzip copy of a file when the browser accepts gzip (brotli would be smaller still; the figures are
// taken with what every host offers), an ETag so that a revalidation costs no body, and a log of every response.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain',
};

// Serves `dir` on 127.0.0.1 (a secure context for service workers). `served` collects {path, bytes, encoding,
// status} of every response; `offline` (set on the returned object) makes every request fail as a dropped
// network would, and `drop(path)`, where set and true, one request; `dir` may be changed to publish another build
// at the same address.
export async function serveBuild(dir, port = 0) {
  const served = [];
  const host = { served, offline: false, url: '', close: null, dir: resolve(dir) };
  const server = createServer(async (req, res) => {
    if (host.offline) return req.socket.destroy();
    const site = host.dir;
    let path = '';
    try {
      path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
    } catch {
      return res.writeHead(400).end();
    }
    if (host.drop && host.drop(path)) return req.socket.destroy();
    const file = join(site, path || 'index.html');
    if (file !== site && !file.startsWith(site + '/')) return res.writeHead(403).end();
    try {
      const accepts = (req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
      let sent = file, encoding = null;
      if (accepts.includes('gzip')) {
        try {
          await stat(file + '.gz');
          sent = file + '.gz';
          encoding = 'gzip';
        } catch {}
      }
      const info = await stat(sent);
      if (!info.isFile()) throw new Error('not a file');
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-gz' : ''}"`;
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: etag,
        Vary: 'Accept-Encoding',
      };
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        served.push({ path, bytes: 0, encoding, status: 304 });
        return;
      }
      const body = await readFile(sent);
      headers['Content-Length'] = body.length;
      if (encoding) headers['Content-Encoding'] = encoding;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      served.push({ path, bytes: body.length, encoding, status: 200 });
    } catch {
      res.writeHead(404).end();
      served.push({ path, bytes: 0, encoding: null, status: 404 });
    }
  });
  await new Promise((ok) => server.listen(port, '127.0.0.1', ok));
  host.url = `http://127.0.0.1:${server.address().port}/`;
  host.close = () => new Promise((ok) => { server.closeAllConnections?.(); server.close(ok); });
  return host;
}

// Headless Chromium drawing WebGL in software (SwiftShader), as on these machines.
export const chromiumArgs = [
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-default-apps', '--disable-sync',
  '--no-first-run', '--disable-extensions', '--mute-audio', '--disable-features=Translate,MediaRouter',
];
export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// A landscape phone: 844 × 390 CSS pixels at a pixel ratio of 3, with touch.
export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
