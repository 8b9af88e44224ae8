// A static web host as the common ones are, for measuring what a visit costs on the wire: types by file name,
// revalidation answered with 304, gzip for the types it is set to compress, and every byte it sends counted.
"use strict";

const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".mp3": "audio/mpeg",
  ".gz": "application/gzip",
};
const typeOf = (file) => types[path.extname(file)] || "application/octet-stream";

// What a host that compresses "text" compresses, as the usual server settings list it: text, scripts, JSON,
// the manifest, XML and SVG. Nothing else (wasm, fonts, pictures, sounds, unknown types) is touched.
const textType = (type) =>
  /^(text\/|application\/(javascript|json|manifest\+json|xml)\b|image\/svg\+xml)/.test(type);

// Serves `dir` on 127.0.0.1 at a free port. `compress` is "text" (gzip the text types) or "none";
// with `gzEncoding` a NAME.gz file is sent as NAME with Content-Encoding: gzip, as some hosts are set to;
// with `validators: false` it sends no ETag or Last-Modified, so the browser cannot ask "has it changed?" and
// every request is answered in full, as some hosts and proxies do.
// Answers { url, requests: [{ path, status, bytes }], bytesSent(), stop() }: bytesSent() is every byte
// written to every connection, status lines and headers included; `bytes` is a request's body as sent.
async function serveAsHost(dir, { compress = "text", gzEncoding = false, validators = true } = {}) {
  const root = path.resolve(dir);
  const requests = [];
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const requested = decodeURIComponent(new URL(request.url, "http://host").pathname);
    let file = path.join(root, requested);
    if (file !== root && !file.startsWith(root + path.sep)) file = null;
    else if (requested.endsWith("/")) file = path.join(file, "index.html");
    const stat = file && fs.existsSync(file) && fs.statSync(file);
    const answer = (status, headers = {}, body = null) => {
      requests.push({ path: requested, status, bytes: body && request.method !== "HEAD" ? body.length : 0 });
      response.writeHead(status, headers);
      response.end(request.method === "HEAD" ? null : body);
    };
    if (request.method !== "GET" && request.method !== "HEAD") return answer(405);
    if (!stat || !stat.isFile()) return answer(404, { "Content-Type": "text/plain" }, "not found\n");

    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString();
    const since = Date.parse(request.headers["if-modified-since"] || "");
    const unchanged = request.headers["if-none-match"]
      ? request.headers["if-none-match"] === tag
      : since >= Date.parse(modified);
    if (validators && unchanged) return answer(304, { ETag: tag, "Last-Modified": modified });

    let body = fs.readFileSync(file);
    const headers = validators ? { ETag: tag, "Last-Modified": modified } : {};
    headers["Content-Type"] = typeOf(file);
    if (gzEncoding && file.endsWith(".gz")) {
      headers["Content-Type"] = typeOf(file.slice(0, -".gz".length));
      headers["Content-Encoding"] = "gzip";
    } else if (compress === "text" && textType(headers["Content-Type"])) {
      headers.Vary = "Accept-Encoding";
      if (/\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
        body = zlib.gzipSync(body);
        headers["Content-Encoding"] = "gzip";
      }
    }
    headers["Content-Length"] = body.length;
    answer(200, headers, body);
  });
  server.on("connection", (socket) => sockets.add(socket));
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    bytesSent: () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0),
    stop: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

module.exports = { serveAsHost };
