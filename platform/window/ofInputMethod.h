#pragma once
// Called on the event thread, once, after the window system is up.
// Whether the keyboard's characters reach us through an input method server (IBus, fcitx),
// which hands a key's character back some milliseconds after the key, often in a later round
// of event processing. Without one, a key's character comes in the same round as the key.
bool ofCharactersMayComeLate();
