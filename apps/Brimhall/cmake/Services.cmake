# The quota model and service, and the DNS service manager, without their screens.
tolvane_add_test(NAME test_services
    SOURCES
        ${BRIMHALL_TESTS}/Services/ServicesTestSupport.h
        ${BRIMHALL_TESTS}/Support/SignedInHost.h
        ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
        ${BRIMHALL_TESTS}/Services/ServicesTestSupport.cpp
        ${BRIMHALL_TESTS}/Services/OutcomeTest.cpp
        ${BRIMHALL_TESTS}/Services/QuotaModelTest.cpp
        ${BRIMHALL_TESTS}/Services/QuotaParsingTest.cpp
        ${BRIMHALL_TESTS}/Services/QuotaServiceTest.cpp
        ${BRIMHALL_TESTS}/Services/DNSServiceTest.cpp
    LIBS BrimhallServices TolvaneDNSTestSupport)
add_dependencies(test_services TolvaneDNS)
target_compile_definitions(test_services PRIVATE "TOLVANE_DNS_BUILD_BINARY=\"$<TARGET_FILE:TolvaneDNS>\"")
# The service started through the manager and the stand-ins, asked with dig, stopped; a taken port fails.
tolvane_add_test(NAME dns_service_end_to_end
    SOURCES
        ${BRIMHALL_TESTS}/Services/ServicesTestSupport.h
        ${BRIMHALL_TESTS}/Support/SignedInHost.h
        ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
        ${BRIMHALL_TESTS}/Services/ServicesTestSupport.cpp
        ${BRIMHALL_TESTS}/Services/DNSServiceEndToEndTest.cpp
    LIBS BrimhallServices TolvaneDNSTestSupport)
