/*
 * On Windows saves always go to the data folder beside the executable.
 */
#include "ofSaveFolder.h"
#include "ofUtils.h"

std::string ofGetSaveFolder() { return ofToDataPath(""); }
