# Run by CPack on its staging tree before packing: compresses the man pages
# and the changelog as Debian policy asks (gzip -9n: no name, no time stamp,
# so the same tree gives the same package).
file(GLOB_RECURSE docs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(FILTER docs INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$|/share/doc/zelmora/changelog$")
if(NOT docs)
  message(FATAL_ERROR "no man page nor changelog under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(doc ${docs})
  execute_process(COMMAND gzip -9nf ${doc} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${doc} failed: ${status}")
  endif()
endforeach()
