# Subsystems 11 and 14 without their screens: the quota model and service, and the DNS service manager.
if(NOT TARGET BrimhallModel OR NOT TARGET TolvaneDNSCore)
    message(STATUS "BrimhallServices waits for BrimhallModel and TolvaneDNSCore")
    return()
endif()

add_library(BrimhallServices STATIC
    ${BRIMHALL_SOURCES}/Models/QuotaModel.h
    ${BRIMHALL_SOURCES}/Models/QuotaModel.cpp
    ${BRIMHALL_SOURCES}/Services/QuotaService.h
    ${BRIMHALL_SOURCES}/Services/QuotaService.cpp
    ${BRIMHALL_SOURCES}/Services/DNSService.h
    ${BRIMHALL_SOURCES}/Services/DNSService.cpp
    ${BRIMHALL_SOURCES}/Services/DNSServiceProbe.h
    ${BRIMHALL_SOURCES}/Services/DNSServiceProbe.cpp
    ${BRIMHALL_SOURCES}/Services/DNSServiceValidation.h
    ${BRIMHALL_SOURCES}/Services/DNSServiceValidation.cpp
)
target_include_directories(BrimhallServices PUBLIC ${BRIMHALL_SOURCES})
set_target_properties(BrimhallServices PROPERTIES AUTOMOC ON)
target_link_libraries(BrimhallServices PUBLIC BrimhallModel TolvaneDNSCore)
if(TARGET TolvaneDNS)
    # The last place the DNS service manager of a debug build looks for the program it installs: this build tree's.
    target_compile_definitions(BrimhallServices PRIVATE "TOLVANE_DNS_BUILD_BINARY=\"$<TARGET_FILE:TolvaneDNS>\"")
    # The program travels beside the application's executable (and the tests'), where the manager takes it from.
    set(TOLVANE_DNS_BESIDE_APP ${CMAKE_CURRENT_BINARY_DIR}/TolvaneDNS)
    add_custom_command(OUTPUT ${TOLVANE_DNS_BESIDE_APP}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:TolvaneDNS> ${TOLVANE_DNS_BESIDE_APP}
        DEPENDS TolvaneDNS
        COMMENT "TolvaneDNS beside the application")
    add_custom_target(TolvaneDNSBesideApp ALL DEPENDS ${TOLVANE_DNS_BESIDE_APP})
    add_dependencies(BrimhallServices TolvaneDNSBesideApp)
endif()

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_services
        SOURCES
            ${BRIMHALL_TESTS}/Services/ServicesTestSupport.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
            ${BRIMHALL_TESTS}/Services/ServicesTestSupport.cpp
            ${BRIMHALL_TESTS}/Services/QuotaModelTest.cpp
            ${BRIMHALL_TESTS}/Services/QuotaParsingTest.cpp
            ${BRIMHALL_TESTS}/Services/QuotaServiceTest.cpp
            ${BRIMHALL_TESTS}/Services/DNSServiceTest.cpp
        LIBS BrimhallServices TolvaneDNSTestSupport)
    if(TARGET TolvaneDNS)
        add_dependencies(test_services TolvaneDNS)
        target_compile_definitions(test_services PRIVATE "TOLVANE_DNS_BUILD_BINARY=\"$<TARGET_FILE:TolvaneDNS>\"")
        # The service started through the manager and the stand-ins, asked with dig, stopped; a taken port fails.
        tolvane_add_test(NAME dns_service_end_to_end
            SOURCES
                ${BRIMHALL_TESTS}/Services/ServicesTestSupport.h
                ${BRIMHALL_TESTS}/Support/SignedInHost.h
                ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
            ${BRIMHALL_TESTS}/Support/SignedInHost.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
                ${BRIMHALL_TESTS}/Services/ServicesTestSupport.cpp
                ${BRIMHALL_TESTS}/Services/DNSServiceEndToEndTest.cpp
            LIBS BrimhallServices TolvaneDNSTestSupport)
    endif()
endif()
