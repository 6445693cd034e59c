# kevra_embed_text(<target> <symbol> <file>)
# Makes <file> a C++ string constant `extern const std::string_view <symbol>` in namespace
# kevra::embedded, compiled into <target>. The file stays a real file in the tree (a page script, a
# template) and is read, linted and tested as what it is.
function(kevra_embed_text target symbol file)
  set(out "${CMAKE_BINARY_DIR}/generated/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
