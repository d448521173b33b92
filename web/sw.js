// The page's service worker: the page's own files kept beside the network, so that the page
// reloads when the network is gone. The network comes first, so a new build is seen at once;
// the kept copy answers only when the network cannot.
"use strict";

const Kept = "wiredemo-page";
const PageFiles = ["./", "index.html", "wiredemo.js", "wiredemo.wasm", "wiredemo-import.js",
  "wiredemo-import.wasm"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(Kept).then((kept) => kept.addAll(PageFiles)).then(() =>
    self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

function IsPageFile(url) {
  if (url.origin !== self.location.origin) return false;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return false;
  const name = url.pathname.slice(scope.pathname.length);
  return PageFiles.includes(name) || name === "";
}

// Models named in a link and anything else pass by untouched: only the page is kept.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || !IsPageFile(url)) return;
  event.respondWith((async () => {
    const kept = await caches.open(Kept);
    const key = new URL(url.pathname, url.origin).href;
    try {
      const response = await fetch(event.request);
      if (response.ok) await kept.put(key, response.clone());
      return response;
    } catch (error) {
      const copy = await kept.match(key);
      if (copy) return copy;
      throw error;
    }
  })());
});
