function Quarn_findObj(name, doc) {
  var found, at, i;
  if (!doc) doc = document;
  at = name.indexOf("?");
  if (at > 0 && parent.frames.length) {
    doc = parent.frames[name.substring(at + 1)].document;
    name = name.substring(0, at);
  }
  found = doc[name];
  if (!found && doc.all) found = doc.all[name];
  for (i = 0; !found && i < doc.forms.length; i++) found = doc.forms[i][name];
  for (i = 0; !found && doc.layers && i < doc.layers.length; i++) found = Quarn_findObj(name, doc.layers[i].document);
  return found;
}

function Quarn_navBar(event, group) {
  var args = arguments, doc = document, list, img, i;
  function touch(image) { if (!image.Quarn_up) image.Quarn_up = image.src; return image; }
  if (event == "init" && args.length > 2) {
    img = Quarn_findObj(args[2]);
    if (img && !img.Quarn_init) {
      img.Quarn_init = true;
      img.Quarn_up = args[3];
      img.Quarn_dn = img.src;
      if (!doc[group]) doc[group] = new Array();
      list = doc[group];
      list[list.length] = img;
      for (i = 4; i < args.length - 1; i += 2) {
        img = Quarn_findObj(args[i]);
        if (!img) continue;
        touch(img);
        img.src = img.Quarn_dn = args[i + 1];
        list[list.length] = img;
      }
    }
  } else if (event == "over") {
    list = doc.Quarn_nbOver = new Array();
    for (i = 1; i < args.length - 1; i += 3) {
      img = Quarn_findObj(args[i]);
      if (!img) continue;
      touch(img);
      if (img.Quarn_dn && args[i + 2]) img.src = args[i + 2];
      else if (args[i + 1]) img.src = args[i + 1];
      list[list.length] = img;
    }
  } else if (event == "out") {
    list = doc.Quarn_nbOver;
    for (i = 0; list && i < list.length; i++) {
      img = list[i];
      img.src = img.Quarn_dn ? img.Quarn_dn : img.Quarn_up;
    }
  } else if (event == "down") {
    list = doc[group];
    for (i = 0; list && i < list.length; i++) {
      img = list[i];
      img.src = img.Quarn_up;
      img.Quarn_dn = 0;
    }
    list = doc[group] = new Array();
    for (i = 2; i < args.length - 1; i += 2) {
      img = Quarn_findObj(args[i]);
      if (!img) continue;
      touch(img);
      img.src = img.Quarn_dn = args[i + 1];
      list[list.length] = img;
    }
  }
}
