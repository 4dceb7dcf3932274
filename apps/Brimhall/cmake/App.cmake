# The Tolvane executable: main.cpp alone on top of the libraries.
add_executable(Tolvane ${BRIMHALL_SOURCES}/main.cpp)
if(TARGET BrimhallViews)
    target_link_libraries(Tolvane PRIVATE BrimhallViews)
else()
    target_link_libraries(Tolvane PRIVATE BrimhallFoundation Qt6::Widgets)
endif()
# The DNS service program travels with the application, which installs it as a launch daemon.
if(TARGET TolvaneDNS)
    add_dependencies(Tolvane TolvaneDNS)
endif()
