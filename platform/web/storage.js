// The data folder lives in IndexedDB. It is read in whole before main starts; written back in one
// IndexedDB transaction (so a tab closed mid-write keeps the previous state whole) after each
// request, every second and whenever the page is hidden or closed.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = '/keelhart';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('keelhart-storage');
  FS.syncfs(true, function (err) {
    if (err) console.error('The saved data cannot be read from IndexedDB: ' + err);
    removeRunDependency('keelhart-storage');
  });

  var running = false, again = false, waiting = [];
  function sync() {
    if (running) { again = true; return; }
    running = true;
    var callbacks = waiting;
    waiting = [];
    FS.syncfs(false, function (err) {
      if (err) console.error('The data cannot be written to IndexedDB: ' + err);
      running = false;
      callbacks.forEach(function (cb) { cb(); });
      if (again || waiting.length) { again = false; sync(); }
    });
  }
  Module['keelhartSync'] = function (then) {
    if (then) waiting.push(then);
    sync();
  };
  setInterval(sync, 1000);
  // The game pauses (and saves) before the folder is written: a hidden tab gets no next frame.
  document.addEventListener('visibilitychange', function () {
    if (Module['_keelhart_page_visibility']) Module['_keelhart_page_visibility'](document.hidden ? 1 : 0);
    if (document.hidden) sync();
  });
  window.addEventListener('pagehide', sync);
});
