// Recordings in the page. `?replay=URL` fetches the recording at URL (relative to the page) into
// the page's file system before main starts; the game replays it from there. A run started with
// `?record` writes its recording to the file system, and `window.keelhartRecording()` hands its
// bytes out (null before the run has one). `window.keelhartQuit()` ends a run through the game's
// quit path, for tests and tools that are done with it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var replayFile = '/tmp/keelhart-replay.khr', recordingFile = '/tmp/keelhart-recording.khr';
  window.keelhartRecording = function () {
    try { return FS.readFile(recordingFile); } catch (e) { return null; }
  };
  window.keelhartQuit = function () {
    if (Module['_keelhart_page_quit']) Module['_keelhart_page_quit']();
  };
  var url = new URLSearchParams(location.search).get('replay');
  if (!url) return;
  addRunDependency('keelhart-replay');
  fetch(url, { cache: 'no-store' })
    .then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    })
    .then(function (bytes) { FS.writeFile(replayFile, new Uint8Array(bytes)); })
    .catch(function (e) { console.error('Cannot fetch the recording ' + url + ': ' + e.message); })
    .finally(function () { removeRunDependency('keelhart-replay'); });
});
