// What the benches share: the heap setting that keeps sides from paying for each other's freed
// memory, and libyaml's bare event parse, the peer every YAML bench measures against.
#pragma once

#include <yaml.h>

#include <malloc.h>

#include <cstddef>

namespace Bench {

// Every side allocates per event or node; keep freed memory in the heap so that no side pays the
// kernel's page faults for memory another one has just given back.
inline void KeepFreedMemory() {
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
}

// Every event of the input an initialised parser was given, nothing kept. Returns the number of
// events read; ok (when given) tells whether the parse reached the end of the stream without an
// error.
inline size_t ReadAllEvents(yaml_parser_t &parser, bool *ok = nullptr) {
  if (ok)
    *ok = false;
  size_t events = 0;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event))
      break;
    const bool end = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    ++events;
    if (end) {
      if (ok)
        *ok = true;
      break;
    }
  }
  return events;
}

// The peer: every event of the text, nothing kept. Returns the number of events read; ok (when
// given) tells whether the parse reached the end of the stream without an error.
inline size_t LibyamlEvents(const char *data, size_t size, bool *ok = nullptr) {
  if (ok)
    *ok = false;
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser))
    return 0;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(data), size);
  const size_t events = ReadAllEvents(parser, ok);
  yaml_parser_delete(&parser);
  return events;
}

}  // namespace Bench
