#pragma once
// The media library: file node tree, scanning, media cache and media records.
