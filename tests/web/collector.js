// A stand-in for the studio's analytics server, on 127.0.0.1 in this test process: it records each bulk request
// that arrives (fetch or beacon) and checks every tracking request in it against the tracking API's documented
// parameters. `answer` is what the next requests get: "ok" (200), "refuse" (403), "error" (503) or "silent"
// (no answer at all, the connection held open).
"use strict";

const http = require("node:http");

const pageView = new Set(["idsite", "rec", "apiv", "_id", "url", "action_name", "cdt", "rand", "send_image"]);
const event = new Set(["idsite", "rec", "apiv", "_id", "url", "ca", "e_c", "e_a", "e_n", "cdt", "rand", "send_image"]);
const day = 24 * 60 * 60;

// What in one tracking request ("?idsite=..&rec=1&..") breaks the documented rules; empty when nothing does.
// `now` is the page's clock in seconds, which the tests may run ahead.
function problemsOf(request, site, now) {
  if (!request.startsWith("?")) return ["does not start with '?'"];
  const params = new URLSearchParams(request.slice(1));
  const names = [...params.keys()];
  if (new Set(names).size !== names.length) return ["a parameter is named twice"];
  const p = Object.fromEntries(params);
  const isEvent = "e_c" in p;
  const allowed = isEvent ? event : pageView;
  const found = [];
  const extra = names.filter((name) => !allowed.has(name));
  if (extra.length) found.push(`parameters beyond the documented ones: ${extra}`);
  const missing = [...allowed].filter((name) => name !== "e_n" && !(name in p));
  if (missing.length) found.push(`missing ${missing}`);
  if (p.idsite !== site) found.push(`idsite ${p.idsite}, not the site ${site}`);
  if (p.rec !== "1" || p.apiv !== "1" || p.send_image !== "0") found.push("rec, apiv and send_image must be 1, 1 and 0");
  if (!/^[0-9a-f]{16}$/.test(p._id || "")) found.push(`_id ${p._id} is not 16 hexadecimal digits`);
  if (!(p.url || "").startsWith("app://pictolock/")) found.push(`url ${p.url} is not one of the game's screens`);
  if (!/^\d+$/.test(p.rand || "")) found.push(`rand ${p.rand} is not a number`);
  const cdt = Number(p.cdt);
  if (!/^\d+$/.test(p.cdt || "") || !(now - day < cdt && cdt <= now + 60))
    found.push(`cdt ${p.cdt} is not a time within the last day`);
  if (isEvent && (!p.e_c || !p.e_a || p.ca !== "1")) found.push("an event needs e_c and e_a, and ca=1");
  if (!isEvent && !p.action_name) found.push("a page view needs its action_name");
  return found;
}

async function startCollector(site) {
  const collector = {
    site,
    answer: "ok",
    arrived: [], // {requests: [{name: value}], raw, problems, contentType, at}
    held: [],
    now: () => Date.now() / 1000, // the page's clock, as the test runs it
  };
  const server = http.createServer((request, response) => {
    // The page is on another origin (another port): the browser reads the answer only when the server allows it.
    response.setHeader("Access-Control-Allow-Origin", "*");
    if (request.method === "OPTIONS") {
      response.setHeader("Access-Control-Allow-Methods", "POST");
      response.setHeader("Access-Control-Allow-Headers", "Content-Type");
      collector.preflights = (collector.preflights || 0) + 1;
      return response.end();
    }
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const raw = Buffer.concat(chunks).toString("utf8");
      const arrival = { path: request.url, raw, problems: [], requests: [], at: Date.now() };
      arrival.contentType = request.headers["content-type"] || "";
      if (request.method !== "POST") arrival.problems.push(`${request.method}, not POST`);
      let body = null;
      try {
        body = JSON.parse(raw);
      } catch {
        arrival.problems.push("the body is not JSON");
      }
      if (body && (!Array.isArray(body.requests) || Object.keys(body).some((key) => key !== "requests")))
        arrival.problems.push(`the body is not {"requests": [...]} alone: ${raw.slice(0, 200)}`);
      for (const one of (body && Array.isArray(body.requests) && body.requests) || []) {
        arrival.problems.push(...problemsOf(String(one), collector.site, collector.now()).map((p) => `${one}: ${p}`));
        arrival.requests.push(Object.fromEntries(new URLSearchParams(String(one).slice(1))));
      }
      collector.arrived.push(arrival);
      const answer = collector.answer;
      if (answer === "silent") return collector.held.push(response);
      response.statusCode = answer === "ok" ? 200 : answer === "refuse" ? 403 : 503;
      response.setHeader("Content-Type", "application/json");
      response.end(answer === "ok" ? JSON.stringify({ status: "success", tracked: arrival.requests.length }) : "{}");
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  collector.url = `http://127.0.0.1:${server.address().port}/matomo.php`;
  collector.stop = () =>
    new Promise((resolve) => {
      for (const response of collector.held) response.destroy();
      server.closeAllConnections();
      server.close(() => resolve());
    });
  return collector;
}

// The screens and events of the requests, in order: each one's action_name, "event" for an event.
const names = (requests) => requests.map((r) => r.action_name || (r.e_c ? "event" : "?"));

module.exports = { startCollector, names };
