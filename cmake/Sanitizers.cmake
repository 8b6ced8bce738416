# One sanitizer per build folder; the CI script builds the tests once more with each.
if(VANDREL_SANITIZER STREQUAL "address")
    # JUCE's FLAC reader shifts negative samples left: defined since C++20 and by GCC,
    # so that check alone is left out.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=shift-base
                        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VANDREL_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VANDREL_SANITIZER STREQUAL "")
    message(FATAL_ERROR "VANDREL_SANITIZER must be empty, address or thread")
endif()
