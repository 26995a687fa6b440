function Quarn_OnLoad() {
  if (Quarn_PrevHook) Quarn_PrevHook();
  Quarn_LoadInit();
}

function Quarn_HookLoad() {
  var agent = navigator.userAgent;
  if (agent.indexOf("MSIE") >= 0 && agent.indexOf("Mac_") >= 0) Quarn_PrevHook = false;
  else Quarn_PrevHook = window.onload;
  window.onload = Quarn_OnLoad;
}
